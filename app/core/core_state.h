// State of start-up and lifecycle: build settings, the invocation fields and the lifecycle
// flags, with their values before the first edition choice.
#pragma once

#include <string>

#include "app/core/lifetime.h"
#include "platform/scheduler.h"

namespace jr::app {

struct CoreState {
  // Guards every callback the controller hands to the platform (see platform/platform.h).
  Lifetime lifetime;

  // Build settings (configuration; fixed for the run).
  std::string app = "KZ";
  std::string platform = "ANDROID";
  std::string version = "A_34";

  // Invocation.
  std::string locale = "NA";
  std::string invokeArg;

  // Lifecycle.
  int flag_skip = 0;

  // Timers created with the controller.
  platform::TimerId timer_skip = 0;         // 10 000 ms x 1: the skip window
  platform::TimerId timer_like = 0;         // 200 ms x 1: like fallback to the web page
  platform::TimerId timer_vote = 0;         // 1000 ms x 1: releases a held vote button
  platform::TimerId timer_backgr = 0;       // 50 ms x 17: background fade before the voice
  platform::TimerId timer_speed_check = 0;  // 1000 ms x 500: remaining upload time
};

}  // namespace jr::app

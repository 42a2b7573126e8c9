// State of start-up, lifecycle and editions: build settings, the edition fields, the
// invocation fields and the lifecycle flags, with their values before the first edition choice.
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

  // Edition and invocation.
  std::string country = "NA";
  std::string mainDomain;  // the EN edition's web address until an edition is chosen
  std::string shortURL = "grentu://";
  std::string banc_id_reference = "id";
  std::string fb_page_id;
  std::string radio_link;  // the configured stream until an access reply names one
  std::string locale = "NA";
  std::string invokeArg;
  std::string invokeSource = "ORG";

  // Lifecycle.
  int flag_access = 0;
  int flag_skip = 0;
  int flag_exit = 0;
  int flag_delay_welcome = 1;
  int flag_invoke = 0;

  // Timers created with the controller.
  platform::TimerId timer_skip = 0;         // 10 000 ms x 1: the skip window
  platform::TimerId timer_like = 0;         // 200 ms x 1: like fallback to the web page
  platform::TimerId timer_vote = 0;         // 1000 ms x 1: releases a held vote button
  platform::TimerId timer_backgr = 0;       // 50 ms x 17: background fade before the voice
  platform::TimerId timer_speed_check = 0;  // 1000 ms x 500: remaining upload time
};

}  // namespace jr::app

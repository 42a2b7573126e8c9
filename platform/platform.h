// Everything the app runs on, handed to the controller at construction. The simulator and the
// desktop each build one of these from their own devices.
#pragma once

#include <string>

#include "platform/ad_sdk.h"
#include "platform/audio_out.h"
#include "platform/config.h"
#include "platform/device.h"
#include "platform/facebook_sdk.h"
#include "platform/http_client.h"
#include "platform/microphone.h"
#include "platform/mixer.h"
#include "platform/scheduler.h"
#include "platform/stage.h"
#include "platform/store.h"
#include "platform/take_journal.h"
#include "platform/tweens.h"

namespace jr::platform {

struct Platform {
  Stage& stage;
  Scheduler& scheduler;
  Tweens& tweens;
  Mixer& mixer;
  StreamOpener& streams;
  HttpClient& http;
  Microphone& mic;
  Device& device;
  Stores& stores;
  FacebookSdk& facebook;
  AdSdk& ads;
  const Config& config;
  std::string assets_dir;  // folder holding layout.json, pictures/, loops/
  // Where the take is kept while it is recorded and until it is sent; a platform without one
  // leaves it null and the take lives in memory only.
  TakeJournal* takes = nullptr;
};

}  // namespace jr::platform

// Everything the app runs on, handed to the controller at construction. Each platform (the
// simulator, the desktop, the web) opens its devices and the app host (app_host.h) builds this.
//
// The lifetime rule: a platform outlives its controller, and its devices may still hold
// callbacks of the controller when it goes (a request in flight, a timer, a tween, a channel's
// end, an SDK completion). So the controller (1) wraps every callback it hands to a device in its
// one lifetime token (app/core/lifetime.h), which does nothing once the token has ended, and
// (2) in its destructor ends that token first, then cancels what it can name: its timers, frame
// callbacks, requests, tweens, channels and the microphone. Devices run callbacks only on the
// app's thread, so nothing runs half-way through that destructor.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/mixer.h"
#include "platform/config.h"
#include "platform/devices/ad_sdk.h"
#include "platform/devices/audio_out.h"
#include "platform/devices/device.h"
#include "platform/devices/facebook_sdk.h"
#include "platform/devices/http_client.h"
#include "platform/devices/microphone.h"
#include "platform/devices/stream_opener.h"
#include "platform/devices/take_journal.h"
#include "platform/input/input.h"
#include "platform/media_cache.h"
#include "platform/scheduler.h"
#include "platform/stage.h"
#include "platform/store.h"
#include "platform/tweens.h"
#include "platform/worker.h"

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
  // The jokes heard here, for listening without the network; null where a platform keeps none.
  MediaCache* media = nullptr;
  // Runs work off the app thread (the take's compression); null where a platform has none,
  // and the app then does that work on its own thread when it needs the result.
  Worker* work = nullptr;
};

// Makes the controller on a platform once its devices are open. The program's entry (main/)
// stands above both layers and passes one in, so that no platform names the app; it may throw
// when the app cannot start on this platform (a broken layout, say).
using ControllerFactory = std::function<std::unique_ptr<InputHandler>(Platform&)>;

}  // namespace jr::platform

// The whole simulated phone: one of each simulated device plus the shared stage, scheduler,
// tweens, mixer, stores and configuration, handed to the app as one jr::platform::Platform.
#pragma once

#include <memory>
#include <string>

#include "platform/app_host.h"
#include "platform/sim/ad_sdk.h"
#include "platform/sim/audio_out.h"
#include "platform/sim/blob_store.h"
#include "platform/sim/device.h"
#include "platform/sim/facebook_sdk.h"
#include "platform/sim/http_client.h"
#include "platform/sim/microphone.h"
#include "platform/sim/store_backend.h"
#include "platform/sim/stream_opener.h"
#include "platform/sim/take_journal.h"

namespace jr::sim {

struct SimOptions {
  std::string assets_dir = JR_SOURCE_DIR "/assets";
  std::string layout_json;  // layout text; empty: <assets_dir>/layout.json
  std::string config_json;  // configuration text; empty: <assets_dir>/config.json
  // Made once and copied for each phone instead of the texts above (harnesses that start many).
  const jr::platform::Stage* layout_stage = nullptr;
  const jr::platform::Config* config = nullptr;
  double frame_period_ms = 1000.0 / 60.0;
  double step_ms = 10;  // advance() services sound and the mixer on this grid of the clock
};

class SimPlatform {
 public:
  // Throws std::runtime_error when the layout cannot be loaded.
  explicit SimPlatform(SimOptions options = {});
  ~SimPlatform();
  SimPlatform(const SimPlatform&) = delete;
  SimPlatform& operator=(const SimPlatform&) = delete;

  // What the app is built with.
  jr::platform::Platform& platform() { return host_.platform(); }
  // The engine assembled on the simulated devices (no controller: a test builds its own).
  jr::platform::AppHost& host() { return host_; }

  // Moves the clock by ms: timers, frames and tweens run in time order (Scheduler), and at every
  // multiple of step_ms on the way the mixer is pumped, the sound output renders up to one step
  // ahead and reports what is heard by now, and the mixer is pumped again (block requests,
  // channel ends). advance(0) runs what is due now. One advance(1000) gives the same events as
  // ten advance(100). A sound started between two step points is heard from the next one; one
  // started by a timer at a step point, from that point.
  void advance(double ms);
  double now() const { return host_.scheduler().now_ms(); }

  jr::platform::Scheduler& scheduler() { return host_.scheduler(); }
  jr::platform::Stage& stage() { return host_.stage(); }
  jr::platform::Tweens& tweens() { return host_.tweens(); }
  jr::platform::Mixer& mixer() { return host_.mixer(); }
  jr::platform::Stores& stores() { return host_.stores(); }
  // Mutable so a test can switch build settings (app, platform) before it builds the app.
  jr::platform::Config& config() { return host_.config(); }
  SimHttpClient& http() { return *http_; }
  SimAudioOut& audio() { return *audio_; }
  SimStreamOpener& streams() { return *streams_; }
  SimMicrophone& mic() { return *mic_; }
  SimDevice& device() { return device_; }
  SimFacebookSdk& facebook() { return *facebook_; }
  SimAdSdk& ads() { return ads_; }
  SimStoreBackend& store_backend() { return backend_; }
  SimTakeJournal& takes() { return takes_; }
  // The pointer rules on this stage: a test's touches go through them (set_handler to the app).
  jr::platform::PointerRules& pointer() { return host_.pointer(); }
  SimBlobStore& media_blobs() { return media_blobs_; }
  jr::platform::MediaCache& media() { return *host_.media(); }

  // A restart of the app on the same phone: what `old` kept on its disk (the stores' saved
  // data, the take journal, the media cache) becomes this platform's.
  void carry_over_disk(SimPlatform& old);

  // The whole phone at one moment (the engine and every simulated device), for a harness that
  // starts the app once and sets the phone back before each input; the controller keeps its
  // own state (grentu::save_state). save throws std::logic_error while a sound plays.
  struct Saved {
    jr::platform::AppHost::Saved host;
    SimStoreBackend backend;
    SimHttpClient http;
    SimAudioOut audio;
    SimStreamOpener streams;
    SimMicrophone mic;
    SimDevice device;
    SimFacebookSdk facebook;
    SimAdSdk ads;
    SimTakeJournal takes;
    SimBlobStore media_blobs;
  };
  Saved save() const;
  void restore(const Saved& saved);

 private:
  SimOptions options_;
  jr::platform::AppHost host_;  // first: its stage and scheduler outlive the devices
  SimStoreBackend backend_;
  std::unique_ptr<SimHttpClient> http_;
  std::unique_ptr<SimAudioOut> audio_;
  std::unique_ptr<SimStreamOpener> streams_;
  std::unique_ptr<SimMicrophone> mic_;
  SimDevice device_;
  std::unique_ptr<SimFacebookSdk> facebook_;
  SimAdSdk ads_;
  SimTakeJournal takes_;
  SimBlobStore media_blobs_;
};

}  // namespace jr::sim

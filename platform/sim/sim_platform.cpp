// The simulated phone: builds every device and moves the clock, sound and mixer together.
#include "platform/sim/sim_platform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace jr::sim {

using namespace jr::platform;

namespace {

Config sim_config(const SimOptions& o) {
  if (o.config) return *o.config;
  return o.config_json.empty() ? Config::from_file(o.assets_dir + "/config.json")
                               : Config::from_json(o.config_json);
}

// The engine's stage first: the stand-ins and tests reach it while the devices are made.
AppHost& with_layout(AppHost& host, const SimOptions& o) {
  if (o.layout_stage) {
    host.use_stage(o.layout_stage->copy());
    return host;
  }
  std::string error;
  const bool loaded = o.layout_json.empty()
                          ? host.load_layout_file(o.assets_dir + "/layout.json", &error)
                          : host.load_layout_json(o.layout_json, &error);
  if (!loaded) throw std::runtime_error(error);
  return host;
}

}  // namespace

SimPlatform::SimPlatform(SimOptions options)
    : options_(std::move(options)), host_(sim_config(options_), options_.frame_period_ms) {
  with_layout(host_, options_);
  Scheduler& clock = host_.scheduler();
  http_ = std::make_unique<SimHttpClient>([&clock] { return clock.now_ms(); });
  audio_ = std::make_unique<SimAudioOut>(clock);
  streams_ = std::make_unique<SimStreamOpener>(clock);
  mic_ = std::make_unique<SimMicrophone>(clock);
  facebook_ = std::make_unique<SimFacebookSdk>(clock, host_.config().graph_base);
  if (!(options_.step_ms > 0)) options_.step_ms = 10;
  audio_->service(host_.mixer());  // the device buffer starts filled (with silence)
  DeviceBundle devices{*streams_, *http_, *mic_, device_, backend_, *facebook_, ads_};
  devices.takes = &takes_;
  devices.media_blobs = &media_blobs_;
  std::string error;
  if (!host_.open(devices, options_.assets_dir, {}, &error)) throw std::runtime_error(error);
}

SimPlatform::~SimPlatform() {
  host_.end_controller();
}

void SimPlatform::carry_over_disk(SimPlatform& old) {
  backend_ = old.backend_;
  takes_.bytes() = old.takes_.bytes();
  media_blobs_ = old.media_blobs_;
  host_.reopen_media();
}

SimPlatform::Saved SimPlatform::save() const {
  return {host_.save(), backend_,   *http_, *audio_, *streams_,   *mic_,
          device_,      *facebook_, ads_,   takes_,  media_blobs_};
}

void SimPlatform::restore(const Saved& saved) {
  host_.restore(saved.host);
  backend_ = saved.backend;
  *http_ = saved.http;
  *audio_ = saved.audio;
  *streams_ = saved.streams;
  *mic_ = saved.mic;
  device_ = saved.device;
  *facebook_ = saved.facebook;
  ads_ = saved.ads;
  takes_ = saved.takes;
  media_blobs_ = saved.media_blobs;
}

void SimPlatform::advance(double ms) {
  Scheduler& clock = host_.scheduler();
  Mixer& mixer = host_.mixer();
  const double target = clock.now_ms() + std::max(ms, 0.0);
  const double step = options_.step_ms;
  // Sound and the mixer are serviced at the points of a fixed grid of the clock (never at the
  // end of an advance between them), so that splitting an advance changes nothing.
  for (;;) {
    const double grid = (std::floor(clock.now_ms() / step + 1e-9) + 1) * step;
    if (grid > target + 1e-9) {
      clock.advance_to(target);
      break;
    }
    clock.advance_to(grid);
    mixer.pump();
    audio_->service(mixer);
    mixer.pump();
  }
}

}  // namespace jr::sim

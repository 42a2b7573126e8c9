// The simulated phone: builds every device and moves the clock, sound and mixer together.
#include "platform/sim/sim_platform.h"

#include <algorithm>
#include <cmath>

namespace jr::sim {

using namespace jr::platform;

SimPlatform::SimPlatform(SimOptions options)
    : options_(std::move(options)), scheduler_(options_.frame_period_ms) {
  stage_ = options_.layout_json.empty()
               ? Stage::from_layout_file(options_.assets_dir + "/layout.json")
               : Stage::from_layout_json(options_.layout_json);
  tweens_ = std::make_unique<Tweens>(scheduler_, *stage_);
  config_ = options_.config_json.empty() ? Config::from_file(options_.assets_dir + "/config.json")
                                         : Config::from_json(options_.config_json);
  stores_ = std::make_unique<Stores>(backend_);
  http_ = std::make_unique<SimHttpClient>([this] { return scheduler_.now_ms(); });
  audio_ = std::make_unique<SimAudioOut>(scheduler_);
  streams_ = std::make_unique<SimStreamOpener>(scheduler_);
  mic_ = std::make_unique<SimMicrophone>(scheduler_);
  facebook_ = std::make_unique<SimFacebookSdk>(scheduler_, config_.graph_base);
  if (!(options_.step_ms > 0)) options_.step_ms = 10;
  media_ = std::make_unique<MediaCache>(media_blobs_, config_.media_cache_bytes);
  audio_->service(mixer_);  // the device buffer starts filled (with silence)
  platform_ = std::unique_ptr<Platform>(new Platform{
      *stage_, scheduler_, *tweens_, mixer_, *streams_, *http_, *mic_, device_, *stores_,
      *facebook_, ads_, config_, options_.assets_dir, &takes_, media_.get()});
  pointer_ = std::make_unique<PointerRules>(*stage_);
}

void SimPlatform::carry_over_disk(SimPlatform& old) {
  backend_ = old.backend_;
  takes_.bytes() = old.takes_.bytes();
  media_blobs_ = old.media_blobs_;
  media_ = std::make_unique<MediaCache>(media_blobs_, config_.media_cache_bytes);
  platform_->media = media_.get();
}

void SimPlatform::advance(double ms) {
  const double target = scheduler_.now_ms() + std::max(ms, 0.0);
  const double step = options_.step_ms;
  // Sound and the mixer are serviced at the points of a fixed grid of the clock (never at the
  // end of an advance between them), so that splitting an advance changes nothing.
  for (;;) {
    const double grid = (std::floor(scheduler_.now_ms() / step + 1e-9) + 1) * step;
    if (grid > target + 1e-9) {
      scheduler_.advance_to(target);
      break;
    }
    scheduler_.advance_to(grid);
    mixer_.pump();
    audio_->service(mixer_);
    mixer_.pump();
  }
}

}  // namespace jr::sim

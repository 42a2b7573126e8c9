// The simulated live stream: endless generated sources with scripted failures.
#include "platform/sim/stream_opener.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jr::sim {

// Hands out generated stereo sources in place of a live stream and plays out scripted endings. The
// opener and each source it makes share one Live record: setting dropped makes the source read as
// ended, while the failure callback waits in the record until drop_all() moves it into a scheduler
// task. The mode set beforehand decides what open() returns; sources already made keep their tone.
struct SimStreamOpener::Live {
  bool dropped = false;
  std::function<void(const std::string&)> on_failure;
};

namespace {

class SimStreamSource : public jr::platform::MixerSource {
 public:
  SimStreamSource(std::shared_ptr<SimStreamOpener::Live> live, double hz, double amplitude)
      : live_(std::move(live)),
        step_(2 * std::numbers::pi * hz / jr::platform::kSampleRate),
        amplitude_(amplitude) {}

  int64_t read(float* out, int64_t frames) override {
    if (live_->dropped) return 0;
    for (int64_t i = 0; i < frames; ++i) {
      // n_ runs on across reads, so the wave joins up between blocks. Amplitude 0 writes zeros yet
      // still returns full blocks, so silence does not end by itself.
      const auto v = static_cast<float>(amplitude_ * std::sin(step_ * static_cast<double>(n_++)));
      out[2 * i] = v;
      out[2 * i + 1] = v;
    }
    return frames;
  }

 private:
  std::shared_ptr<SimStreamOpener::Live> live_;
  double step_, amplitude_;
  int64_t n_ = 0;
};

}  // namespace

SimStreamOpener::SimStreamOpener(const SimStreamOpener& other)
    : jr::platform::StreamOpener(other), scheduler_(other.scheduler_) {
  *this = other;
}

SimStreamOpener& SimStreamOpener::operator=(const SimStreamOpener& other) {
  if (this == &other) return *this;
  scheduler_ = other.scheduler_;
  mode_ = other.mode_;
  hz_ = other.hz_;
  amplitude_ = other.amplitude_;
  error_ = other.error_;
  opened_ = other.opened_;
  live_.clear();
  // Each record is cloned, not shared, so drop_all() in one opener leaves the other's flags alone;
  // sources already handed out stay tied to the record they were made with.
  for (const auto& live : other.live_) live_.push_back(std::make_shared<Live>(*live));
  return *this;
}

std::unique_ptr<jr::platform::MixerSource> SimStreamOpener::open(
    const std::string& url, std::function<void(const std::string& error)> on_failure) {
  opened_.push_back(url);
  auto live = std::make_shared<Live>();
  if (mode_ == Mode::Fail) {
    // Not added to live_, so a later drop_all() cannot report this failure a second time.
    live->dropped = true;
    scheduler_->after(0, [fn = std::move(on_failure), e = error_] {
      if (fn) fn(e);
    });
    return std::make_unique<SimStreamSource>(live, 0, 0);
  }
  live->on_failure = std::move(on_failure);
  live_.push_back(live);
  return std::make_unique<SimStreamSource>(live, mode_ == Mode::Tone ? hz_ : 0,
                                           mode_ == Mode::Tone ? amplitude_ : 0);
}

void SimStreamOpener::succeed_silent() {
  mode_ = Mode::Silent;
}

void SimStreamOpener::succeed_tone(double hz, double amplitude) {
  mode_ = Mode::Tone;
  hz_ = hz;
  amplitude_ = amplitude;
}

void SimStreamOpener::fail_with(const std::string& error) {
  mode_ = Mode::Fail;
  error_ = error;
}

void SimStreamOpener::drop_all(const std::string& error) {
  for (auto& live : live_) {
    if (live->dropped) continue;
    live->dropped = true;
    scheduler_->after(0, [fn = std::move(live->on_failure), error] {
      if (fn) fn(error);
    });
  }
  live_.clear();
}

}  // namespace jr::sim

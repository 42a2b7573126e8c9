// The simulated sound output: renders the mixer as the simulated clock moves (44.1 frames per
// ms, in blocks, one lead ahead of the clock like a device buffer), reports the frames up to
// the clock as heard and keeps the latest output for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/devices/audio_out.h"
#include "platform/scheduler.h"

namespace jr::sim {

class SimAudioOut : public jr::platform::AudioOut {
 public:
  static constexpr int64_t kBlockFrames = 441;  // 10 ms

  // lead_ms: how far ahead of the clock the output is rendered (the simulated device buffer).
  explicit SimAudioOut(const jr::platform::Scheduler& clock, double lead_ms = 10)
      : clock_(&clock), lead_ms_(lead_ms) {}

  // Renders every frame up to now + lead (frame n plays at n / 44.1 ms) and reports the frames
  // up to now as heard (Mixer::played): a sound started at t is heard from t on.
  void service(jr::platform::Mixer& mixer) override;

  // Keeps the latest `seconds` of output (default 0: none) for recent().
  void keep_seconds(double seconds);
  // The kept output (as rendered, up to now + lead), oldest first, stereo interleaved.
  std::vector<float> recent() const;
  // Largest absolute sample of the kept output on one side (0 left, 1 right).
  float peak(int side) const;
  int64_t frames_out() const { return frames_out_; }  // rendered so far

 private:
  const jr::platform::Scheduler* clock_;  // a pointer, so that a saved copy can be assigned back
  double lead_ms_;
  int64_t frames_out_ = 0;
  std::vector<float> block_ = std::vector<float>(kBlockFrames * 2);
  std::vector<float> ring_;  // capacity frames * 2
  size_t ring_pos_ = 0;      // next write, in floats
  bool ring_full_ = false;
};

}  // namespace jr::sim

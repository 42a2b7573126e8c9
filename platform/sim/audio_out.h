// The simulated sound output: renders the mixer as the simulated clock moves (44.1 frames per
// ms, in blocks), reports every frame as heard at once and keeps the latest output for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio_out.h"
#include "platform/scheduler.h"

namespace jr::sim {

class SimAudioOut : public jr::platform::AudioOut {
 public:
  static constexpr int64_t kBlockFrames = 441;  // 10 ms

  explicit SimAudioOut(const jr::platform::Scheduler& clock) : clock_(clock) {}

  // Renders every frame due up to the clock's now (frame n is due at n / 44.1 ms).
  void service(jr::platform::Mixer& mixer) override;

  // Keeps the latest `seconds` of output (default 0: none) for recent().
  void keep_seconds(double seconds);
  // The kept output, oldest first, stereo interleaved.
  std::vector<float> recent() const;
  // Largest absolute sample of the kept output on one side (0 left, 1 right).
  float peak(int side) const;
  int64_t frames_out() const { return frames_out_; }

 private:
  const jr::platform::Scheduler& clock_;
  int64_t frames_out_ = 0;
  std::vector<float> block_ = std::vector<float>(kBlockFrames * 2);
  std::vector<float> ring_;  // capacity frames * 2
  size_t ring_pos_ = 0;      // next write, in floats
  bool ring_full_ = false;
};

}  // namespace jr::sim

// The simulated sound output: the clock decides how many frames have been played.
#include "platform/sim/audio_out.h"

#include <algorithm>
#include <cmath>

namespace jr::sim {

void SimAudioOut::service(jr::platform::Mixer& mixer) {
  const auto frame_at = [](double ms) {
    // The 1e-9 keeps a product that floating point leaves a hair under a whole number from losing
    // a frame; 10 ms gives frame 441.
    return static_cast<int64_t>(std::floor(ms * 44.1 + 1e-9));
  };
  const int64_t due = frame_at(clock_->now_ms() + lead_ms_);
  while (frames_out_ < due) {
    // The last block is cut short so that rendering ends exactly at due: 500 frames due from 0 go
    // out as 441 and then 59.
    const int64_t n = std::min(kBlockFrames, due - frames_out_);
    mixer.render(block_.data(), n);
    frames_out_ += n;
    if (!ring_.empty()) {
      for (int64_t i = 0; i < n * 2; ++i) {
        ring_[ring_pos_] = block_[static_cast<size_t>(i)];
        if (++ring_pos_ == ring_.size()) {
          ring_pos_ = 0;
          ring_full_ = true;
        }
      }
    }
  }
  // Capped at the frames rendered, so the mixer is never told that a frame it has not produced was
  // heard.
  mixer.played(std::min(frame_at(clock_->now_ms()), frames_out_));
}

void SimAudioOut::keep_seconds(double seconds) {
  const auto frames = static_cast<size_t>(std::max(0.0, seconds) * jr::platform::kSampleRate);
  ring_.assign(frames * 2, 0.0f);
  ring_pos_ = 0;
  ring_full_ = false;
}

// Until the ring first wraps, only the part before ring_pos_ holds output. After that ring_pos_ is
// the next sample to be overwritten, hence the oldest, so the copy starts there.
std::vector<float> SimAudioOut::recent() const {
  if (!ring_full_)
    return std::vector<float>(ring_.begin(),
                              ring_.begin() + static_cast<std::ptrdiff_t>(ring_pos_));
  std::vector<float> out(ring_.begin() + static_cast<std::ptrdiff_t>(ring_pos_), ring_.end());
  out.insert(out.end(), ring_.begin(), ring_.begin() + static_cast<std::ptrdiff_t>(ring_pos_));
  return out;
}

float SimAudioOut::peak(int side) const {
  const std::vector<float> r = recent();
  float p = 0;
  for (size_t i = static_cast<size_t>(side); i < r.size(); i += 2) p = std::max(p, std::fabs(r[i]));
  return p;
}

}  // namespace jr::sim

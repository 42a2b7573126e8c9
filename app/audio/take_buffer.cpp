// The take being recorded: geometric growth of one contiguous buffer.
#include "app/audio/take_buffer.h"

#include <algorithm>

namespace jr::audio {

void TakeBuffer::append(std::span<const float> block) {
  if (block.empty()) return;
  const size_t needed = samples_.size() + block.size();
  if (needed > samples_.capacity()) {
    // Double (or more), starting at one second of sound, so growth never follows block sizes.
    samples_.reserve(std::max({needed, samples_.capacity() * 2, size_t{44100}}));
  }
  samples_.insert(samples_.end(), block.begin(), block.end());
}

void TakeBuffer::append(const float* samples, int64_t count) {
  if (samples == nullptr || count <= 0) return;
  append(std::span<const float>(samples, static_cast<size_t>(count)));
}

void TakeBuffer::release() {
  std::vector<float>().swap(samples_);
}

void TakeBuffer::reserve(int64_t samples) {
  if (samples > 0) samples_.reserve(static_cast<size_t>(samples));
}

}  // namespace jr::audio

// The take being recorded: geometric growth of one contiguous buffer, shared with snapshots
// until the take changes.
#include "app/audio/take_buffer.h"

#include <algorithm>

namespace jr::audio {

void TakeBuffer::own() {
  if (samples_.use_count() > 1) samples_ = std::make_shared<std::vector<float>>(*samples_);
}

void TakeBuffer::append(std::span<const float> block) {
  if (block.empty()) return;
  own();
  std::vector<float>& v = *samples_;
  const size_t needed = v.size() + block.size();
  if (needed > v.capacity()) {
    // Double (or more), starting at one second of sound, so growth never follows block sizes.
    v.reserve(std::max({needed, v.capacity() * 2, size_t{44100}}));
  }
  v.insert(v.end(), block.begin(), block.end());
}

void TakeBuffer::clear() {
  if (samples_.use_count() > 1)
    samples_ = std::make_shared<std::vector<float>>();
  else
    samples_->clear();
}

void TakeBuffer::append(const float* samples, int64_t count) {
  if (samples == nullptr || count <= 0) return;
  append(std::span<const float>(samples, static_cast<size_t>(count)));
}

void TakeBuffer::release() {
  samples_ = std::make_shared<std::vector<float>>();
}

void TakeBuffer::reserve(int64_t samples) {
  if (samples <= 0) return;
  own();
  samples_->reserve(static_cast<size_t>(samples));
}

}  // namespace jr::audio

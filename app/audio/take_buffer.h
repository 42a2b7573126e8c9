// The take being recorded: mono float samples at 44,100 Hz, appended block by block while the
// microphone runs and read whole by the preview, the publish checks and the WAV encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace jr::audio {

class TakeBuffer {
 public:
  // Appends one captured block. Amortised O(1) per sample: the storage at least doubles when it
  // grows, so a three-minute take (about 7.9 million samples) moves its samples only when the
  // storage grows (about 23 times in all, never per block).
  void append(std::span<const float> block);
  void append(const float* samples, int64_t count);
  // Empties the take for a new one; keeps the storage for the next take unless a snapshot
  // still holds it (then the next take gets storage of its own).
  void clear();
  // Gives the storage back (for example when the record panel goes away for good).
  void release();
  // Prepares storage for `samples` samples at once (optional).
  void reserve(int64_t samples);

  int64_t size() const { return static_cast<int64_t>(samples_->size()); }
  bool empty() const { return samples_->empty(); }
  // Four bytes per sample: the length checks count bytes.
  int64_t size_bytes() const { return size() * static_cast<int64_t>(sizeof(float)); }
  // The whole take in place. Valid until the next append, clear or release.
  std::span<const float> samples() const { return *samples_; }
  std::span<const std::byte> bytes() const { return std::as_bytes(samples()); }
  // The take as it is now, without a copy, for work off the app thread (its compression): the
  // snapshot never changes, since the next append, clear or release leaves it to its holders.
  std::shared_ptr<const std::vector<float>> snapshot() const { return samples_; }

 private:
  void own();  // storage no snapshot shares, with the samples kept
  std::shared_ptr<std::vector<float>> samples_ = std::make_shared<std::vector<float>>();
};

}  // namespace jr::audio

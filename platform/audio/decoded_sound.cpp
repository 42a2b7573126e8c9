// The sound's storage: a vector, the decoder's malloc block, a decode run once on first use, or
// a frame source; extract copies frames out of whichever it is.
#include "platform/audio/decoded_sound.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace jr::platform {

void DecodedSound::MallocBuffer::operator()(float* p) const {
  std::free(p);
}

DecodedSound::DecodedSound(std::vector<float> interleaved_stereo, int64_t bytes_total)
    : vector_(std::move(interleaved_stereo)), bytes_total_(bytes_total) {
  data_ = vector_.data();
  // Two floats make a frame: 5 floats give 2 frames.
  frames_ = static_cast<int64_t>(vector_.size() / 2);  // an odd trailing float is dropped
}

DecodedSound::DecodedSound(std::unique_ptr<float[], MallocBuffer> frames_buffer, int64_t frames,
                           int64_t bytes_total)
    : buffer_(std::move(frames_buffer)), bytes_total_(bytes_total) {
  data_ = buffer_.get();
  // A null buffer or a negative count becomes an empty sound, so extract() returns before it
  // touches data_.
  frames_ = data_ != nullptr && frames > 0 ? frames : 0;
}

// Held through a shared_ptr, so copies of a deferred sound share one decode and its result.
struct DecodedSound::Deferred {
  std::once_flag once;
  Decode decode;
  Waiting waiting;
  std::shared_ptr<const DecodedSound> sound;
  std::atomic<bool> done{false};
};

DecodedSound::DecodedSound(Decode decode, int64_t bytes_total, Waiting waiting)
    : deferred_(std::make_shared<Deferred>()), bytes_total_(bytes_total) {
  deferred_->decode = std::move(decode);
  deferred_->waiting = std::move(waiting);
}

DecodedSound::DecodedSound(std::shared_ptr<const FrameSource> source, int64_t bytes_total)
    : source_(std::move(source)), bytes_total_(bytes_total) {}

int64_t DecodedSound::frames() const {
  const DecodedSound& d = ready();
  return d.source_ ? d.source_->frames() : d.frames_;
}

const DecodedSound& DecodedSound::ready() const {
  if (!deferred_) return *this;
  Deferred& d = *deferred_;
  // Returning here leaves the once flag untouched, so a later call can still decode. After the
  // decode, waiting is no longer asked.
  if (!d.done && d.waiting && d.waiting()) {
    static const DecodedSound kNothingYet(std::vector<float>{}, 0);
    return kNothingYet;
  }
  // Threads that arrive during the decode block until it ends, then read the same sound. If decode
  // throws, the flag stays unset and the next call tries again.
  std::call_once(d.once, [&d] {
    if (d.decode) d.sound = d.decode();
    // A failed decode is stored as an empty sound, so the dereference below is valid and the
    // failure is not retried.
    if (!d.sound) d.sound = std::make_shared<const DecodedSound>(std::vector<float>{}, 0);
    // Frees whatever the decode function captured, such as file bytes.
    d.decode = nullptr;
    d.done = true;
  });
  return *d.sound;
}

bool DecodedSound::decoded() const {
  return !deferred_ || deferred_->done;
}

int64_t DecodedSound::extract(float* out, int64_t start_frame, int64_t frames) const {
  const DecodedSound& d = ready();
  if (d.source_) return d.source_->extract(out, start_frame, frames);
  if (start_frame < 0 || frames <= 0 || start_frame >= d.frames_) return 0;
  // The start is already known to lie inside the sound, so n is at least 1. With 100 frames, a
  // start of 90 and 20 asked for, n is 10: 20 floats are copied from data_ + 180.
  const int64_t n = std::min(frames, d.frames_ - start_frame);
  std::memcpy(out, d.data_ + start_frame * 2, static_cast<size_t>(n) * 2 * sizeof(float));
  return n;
}

}  // namespace jr::platform

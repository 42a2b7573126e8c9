// libmpg123's feed mode under a live stream (see stream_feed.h).
#include "platform/audio/stream_feed.h"

#include <mpg123.h>

#include <algorithm>
#include <cstddef>

namespace jr::platform {

// Turns arriving MP3 bytes into a queue of stereo floats and hands them out by the frame. feed()
// appends to pcm_ and read() takes from its front; started_ tells playing from gathering, and
// ended_ stops further feeding while read() still drains the queue. Nothing here locks, so calls
// to feed() and read() must not overlap.
StreamFeed::StreamFeed() {
  int err = MPG123_OK;
  mh_ = mpg123_new(nullptr, &err);
  // Clearing all formats and then allowing one makes libmpg123 convert to it, which the frame
  // arithmetic in feed() relies on.
  bool ok = mh_ && mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET, 0) == MPG123_OK &&
            mpg123_format_none(mh_) == MPG123_OK &&
            mpg123_format(mh_, kSampleRate, MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK &&
            mpg123_open_feed(mh_) == MPG123_OK;
  if (!ok) fail("the MP3 decoder cannot start");
}

StreamFeed::~StreamFeed() {
  if (mh_) mpg123_delete(mh_);
}

void StreamFeed::fail(const std::string& why) {
  if (error_.empty()) error_ = why;
  ended_ = true;
}

void StreamFeed::end_of_input() {
  if (decoded_frames_ == 0) fail("the stream ended without sound");
  ended_ = true;
}

void StreamFeed::feed(const unsigned char* data, size_t size) {
  if (ended_) return;
  fed_bytes_ += size;
  if (mpg123_feed(mh_, data, size) != MPG123_OK) return fail("the stream cannot be decoded");
  for (;;) {
    off_t num = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    int r = mpg123_decode_frame(mh_, &num, &audio, &bytes);
    // A format notice carries no sound, so the loop asks again.
    if (r == MPG123_NEW_FORMAT) continue;
    if (r == MPG123_NEED_MORE) break;
    if (r != MPG123_OK)
      return fail(std::string("the stream cannot be decoded: ") + mpg123_plain_strerror(r));
    const float* f = reinterpret_cast<const float*>(audio);
    pcm_.insert(pcm_.end(), f, f + bytes / sizeof(float));
    // A stereo frame takes 8 bytes: 9,216 bytes are 2,304 floats, or 1,152 frames.
    decoded_frames_ += bytes / (2 * sizeof(float));
  }
  if (decoded_frames_ == 0 && fed_bytes_ > kMaxBytesWithoutSound)
    fail("the stream has no MP3 sound");
}

int64_t StreamFeed::read(float* out, int64_t frames) {
  // An ended stream starts even below the prebuffer, so a short remainder is still heard.
  if (!started_ && (pcm_.size() / 2 >= kPrebufferFrames || ended_)) started_ = true;
  int64_t have = started_ ? static_cast<int64_t>(pcm_.size() / 2) : 0;
  int64_t n = std::min(have, frames);
  std::copy_n(pcm_.begin(), n * 2, out);
  pcm_.erase(pcm_.begin(), pcm_.begin() + static_cast<std::ptrdiff_t>(n * 2));
  if (n == frames) return n;
  if (ended_) return n;  // the stream is over: fewer frames end the channel
  // Waiting for the network: silence keeps the channel alive.
  std::fill(out + n * 2, out + frames * 2, 0.0f);
  // With 300 frames queued and 1,024 asked, the caller gets 300 of sound, 724 of silence and a
  // count of 1,024.
  if (started_ && n < frames) started_ = false;  // gather a prebuffer again
  return frames;
}

}  // namespace jr::platform

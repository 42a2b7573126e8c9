// A live MP3 stream decoded as its bytes arrive: libmpg123 in feed mode turns whatever rate and
// channel count the station sends into 44,100 Hz stereo float, queued for the mixer. Shared by
// every platform; each brings the bytes its own way (curl on the desktop, fetch in the browser).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/audio/mixer.h"

struct mpg123_handle_struct;

namespace jr::platform {

class StreamFeed {
 public:
  static constexpr size_t kPrebufferFrames = kSampleRate / 2;   // play once 0.5 s is decoded
  static constexpr size_t kPauseAboveFrames = kSampleRate * 8;  // stop reading this far ahead
  static constexpr size_t kResumeBelowFrames = kSampleRate * 4;
  static constexpr size_t kMaxBytesWithoutSound = 256 * 1024;  // then it is not an MP3 stream

  StreamFeed();
  ~StreamFeed();
  StreamFeed(const StreamFeed&) = delete;
  StreamFeed& operator=(const StreamFeed&) = delete;

  // Decodes the bytes that arrived; a fault ends the stream with an error.
  void feed(const unsigned char* data, size_t size);
  // No more bytes will come: an error when none of them was sound.
  void end_of_input();
  void fail(const std::string& why);  // the first reason is kept

  size_t frames_ahead() const { return pcm_.size() / 2; }
  bool ended() const { return ended_; }
  const std::string& error() const { return error_; }
  size_t decoded_frames() const { return decoded_frames_; }

  // The mixer's side: frames once the prebuffer is there, silence while the network lags
  // (gathering a prebuffer again), fewer frames than asked once the stream has ended.
  int64_t read(float* out, int64_t frames);

 private:
  mpg123_handle_struct* mh_ = nullptr;
  std::deque<float> pcm_;  // interleaved stereo
  size_t fed_bytes_ = 0, decoded_frames_ = 0;
  bool started_ = false, ended_ = false;
  std::string error_;
};

// The mixer source of a feed shared with its transfer; alive() turns false once the mixer let
// go of it (the transfer then stops).
class StreamFeedSource : public MixerSource {
 public:
  explicit StreamFeedSource(std::shared_ptr<StreamFeed> feed, std::shared_ptr<bool> alive)
      : feed_(std::move(feed)), alive_(std::move(alive)) {}
  ~StreamFeedSource() override { *alive_ = false; }
  int64_t read(float* out, int64_t frames) override { return feed_->read(out, frames); }

 private:
  std::shared_ptr<StreamFeed> feed_;
  std::shared_ptr<bool> alive_;
};

}  // namespace jr::platform

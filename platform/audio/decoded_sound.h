// A sound as the mixer and the players read it: stereo float frames at 44,100 Hz, held whole,
// decoded on first use or read from a source while it plays. Knows no decoder and no mixer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace jr::platform {

// Every decoded sound, the sound output and the mixer run at this rate.
inline constexpr int kOutputRate = 44100;

// Frames read from somewhere other than memory held whole: a sound decoded while it plays.
// Both calls may come from any thread; extract has DecodedSound::extract's contract.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual int64_t frames() const = 0;
  virtual int64_t extract(float* out, int64_t start_frame, int64_t frames) const = 0;
};

// A sound at kOutputRate read as interleaved stereo floats (left, right). Its frames never
// change, so it is shared freely (std::shared_ptr<const DecodedSound>) between the player and
// the mixer.
class DecodedSound {
 public:
  // `interleaved_stereo` holds 2 floats per frame (an odd trailing float is dropped);
  // `bytes_total` is the size of the compressed file it came from.
  DecodedSound(std::vector<float> interleaved_stereo, int64_t bytes_total);
  // Takes over `frames` frames in a buffer from std::malloc (the decoder's own, grown in place).
  struct MallocBuffer {
    void operator()(float* p) const;
  };
  DecodedSound(std::unique_ptr<float[], MallocBuffer> frames_buffer, int64_t frames,
               int64_t bytes_total);
  // A sound decoded when first used: `decode` runs once, in the first call that needs the
  // frames (frames, length, extract, samples), on whichever thread makes it; a failed decode
  // reads as a sound of no frames. The shipped loops are made so: only the ones played are
  // ever decoded, and none before the first frame.
  // `waiting`, when given, says the sound's bytes are not there yet (a file still being
  // fetched): while it answers true the sound reads as empty and the decode is put off to a
  // later call, so a sound first used before its bytes arrived plays once they have.
  using Decode = std::function<std::shared_ptr<const DecodedSound>()>;
  using Waiting = std::function<bool()>;
  DecodedSound(Decode decode, int64_t bytes_total, Waiting waiting = {});
  // A sound whose frames come from `source` (a streamed MP3): nothing is held whole.
  DecodedSound(std::shared_ptr<const FrameSource> source, int64_t bytes_total);

  int64_t frames() const;
  // Duration in milliseconds (frames / 44.1, not rounded).
  double length_ms() const { return static_cast<double>(frames()) * 1000.0 / kOutputRate; }
  // Size in bytes of the compressed MP3 (what a download reports as its total).
  int64_t bytes_total() const { return bytes_total_; }

  // Copies up to `frames` frames starting at `start_frame` into `out` (2 floats per frame) and
  // returns how many were copied: fewer at the end, 0 at or past the end or for a negative start
  // or count. Never reads or writes outside the sound or the first 2 x result floats of `out`.
  int64_t extract(float* out, int64_t start_frame, int64_t frames) const;

  // All frames in place, 2 floats per frame, for a sound held whole; empty for one whose frames
  // come from a FrameSource (read that with extract).
  std::span<const float> samples() const {
    const DecodedSound& d = ready();
    if (d.source_) return {};
    return {d.data_, static_cast<size_t>(d.frames_) * 2};
  }
  // Whether the frames are in memory (a deferred sound before its first use: not).
  bool decoded() const;

 private:
  // The sound that holds the frames: this one, or the deferred sound's decoded one.
  const DecodedSound& ready() const;
  struct Deferred;
  std::shared_ptr<Deferred> deferred_;
  std::shared_ptr<const FrameSource> source_;
  std::vector<float> vector_;                      // storage when made from a vector
  std::unique_ptr<float[], MallocBuffer> buffer_;  // storage when made by the decoder
  const float* data_ = nullptr;
  int64_t frames_ = 0;
  int64_t bytes_total_ = 0;
};

}  // namespace jr::platform

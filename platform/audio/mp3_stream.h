// An MP3 decoded while it plays: the compressed file stays in memory and only a window of a few
// seconds around the play head is decoded, kept at the channel count the file has (a mono joke
// stays mono) and widened to stereo as it is read. The window is filled ahead of the reader off
// the app thread when a poster is given; a read outside it (a seek) moves the decoder there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/mp3_decoder.h"

namespace jr::platform {

struct StreamOptions {
  // Runs a job off the app thread (the worker); called from reads, so on the reading thread.
  // Empty: every read decodes what it needs on its own thread (a few MPEG frames at a time).
  std::function<void(std::function<void()> job)> post;
  // Decoded frames held, and how far ahead of the last read the window is kept full. The window
  // holds at least twice the largest read (reads are split to fit).
  int64_t window_frames = int64_t{4} * kOutputRate;
  int64_t ahead_frames = int64_t{5} * kOutputRate / 2;
  DecodeLimits limits;
};

// Opens `mp3` for streamed decoding. Its frame headers are read through once (no synthesis), so
// the sound's length is exact at once and a file that decode_mp3 refuses is refused here with
// the same text: empty, not an MP3, cut short of its Info header's length, too long, a rate that
// cannot become 44,100 Hz. The frames read are exactly those decode_mp3 gives, in order and
// after any seek (a read outside the window), except that after a seek in a file at an MPEG-2
// rate (16 to 24 kHz, which libmpg123's resampler brings to 44,100 Hz) a float may differ in its
// last bit. Damage that only decoding finds (a frame that fails after good ones) ends the sound
// there: its length shrinks to what was decoded.
DecodeResult open_mp3_stream(std::shared_ptr<const std::vector<uint8_t>> mp3,
                             StreamOptions options = {});

}  // namespace jr::platform

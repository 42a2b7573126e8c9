// MP3 decoding for jokes and loops: an MP3 held in memory becomes stereo float frames at
// 44,100 Hz that the pitch shifter and the mixer read by frame index, decoded whole here or
// while it plays (platform/audio/mp3_stream.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/decoded_sound.h"

namespace jr::platform {

struct DecodeResult {
  std::shared_ptr<const DecodedSound> sound;  // null on failure
  std::string error;                          // empty on success
};

struct DecodeLimits {
  // Refuse sounds longer than this (a hostile or broken file must not exhaust memory):
  // 20 minutes, far above the 3-minute jokes and the loops.
  int64_t max_frames = int64_t{20} * 60 * kOutputRate;
};

// Decodes a whole MP3 (MPEG 1, 2 or 2.5, layer III; layers I and II too) held in memory.
// Output is always stereo 44,100 Hz float, decoded by libmpg123 straight to float: mono is
// widened to both channels; streams at any other MPEG rate (8 to 48 kHz) are resampled to
// 44,100 Hz by libmpg123's own resampler. A file with the encoder's gapless information (LAME's
// Info header, at 32, 44.1 and 48 kHz) decodes to exactly its samples; one without it (libmpg123
// reads none for the MPEG-2 rates) keeps the encoder's delay and padding, up to about 100 ms.
// A rate that libmpg123 cannot bring to 44,100 Hz is refused with "unsupported sample rate N".
// What is not a usable MP3 gives an error text and no sound, never a crash: an empty buffer, an
// HTML page or other bytes without audio frames, a file cut short before the length its
// encoder's Info header announces, a sound over the length limit. Junk after good frames ends
// the sound there.
DecodeResult decode_mp3(std::span<const uint8_t> bytes, const DecodeLimits& limits = {});

}  // namespace jr::platform

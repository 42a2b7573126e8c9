// The MP3 decoder on any bytes (a download that is no MP3, a cut or damaged file): a sound or
// a reason, within the limits.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/audio/mp3_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jr::platform::DecodeLimits limits;
  limits.max_frames = 44100 * 30;
  (void)jr::platform::decode_mp3(std::span<const uint8_t>(data, size), limits);
  return 0;
}

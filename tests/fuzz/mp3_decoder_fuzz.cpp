// The MP3 decoders on any bytes (a download that is no MP3, a cut or damaged file): a sound or a
// reason, within the limits, whole or decoded while it plays; a streamed sound read in order,
// then at places the bytes choose (seeks), never hands out more frames than it has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/mp3_decoder.h"
#include "platform/audio/mp3_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jr::platform::DecodeLimits limits;
  limits.max_frames = 44100 * 30;
  (void)jr::platform::decode_mp3(std::span<const uint8_t>(data, size), limits);

  jr::platform::StreamOptions options;
  options.limits = limits;
  options.window_frames = 20000;
  const auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  const auto r = jr::platform::open_mp3_stream(bytes, options);
  if (!r.sound) return 0;
  std::vector<float> block(2 * 8194);
  int64_t at = 0;
  while (const int64_t n = r.sound->extract(block.data(), at, 8194)) {
    if (n > 8194 || at + n > r.sound->frames()) std::abort();
    at += n;
  }
  for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
    const int64_t seek = (int64_t{data[i]} << 16 | int64_t{data[i + 1]} << 8 | data[i + 2]) %
                         (r.sound->frames() + 2);
    const int64_t n = r.sound->extract(block.data(), seek, 1 + data[i + 3] * 32);
    if (n < 0 || (n > 0 && seek + n > r.sound->frames())) std::abort();
  }
  return 0;
}

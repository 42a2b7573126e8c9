// WAV header check (see wav_header.h). Every field must have the one value the app writes;
// the RIFF and data sizes must agree with each other and with the file's length.
#include "server/protocol/wav_header.h"

#include <cstring>

namespace jr::server {

namespace {
uint32_t u32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t u16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

WavView parse_wav(std::string_view file) {
  WavView w;
  if (file.size() < 44) {
    w.error = WavError::too_short;
    return w;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(file.data());
  if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0 || std::memcmp(p + 12, "fmt ", 4) != 0 ||
      std::memcmp(p + 36, "data", 4) != 0) {
    w.error = WavError::bad_riff;
    return w;
  }
  if (u32(p + 16) != 16 || u16(p + 20) != 1 || u16(p + 22) != 1 || u32(p + 24) != 44100 || u32(p + 28) != 88200 ||
      u16(p + 32) != 2 || u16(p + 34) != 16) {
    w.error = WavError::bad_format;
    return w;
  }
  uint32_t d = u32(p + 40);
  if (u32(p + 4) != 36ull + d || file.size() != 44ull + d || d % 2 != 0) {
    w.error = WavError::bad_sizes;
    return w;
  }
  w.sample_bytes = std::span<const uint8_t>(p + 44, d);
  return w;
}

}  // namespace jr::server

// Checks the WAV file the app uploads: a 44-byte header for 16-bit mono PCM at 44,100 Hz
// followed by exactly D sample bytes, and hands out the samples.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace jr::server {

enum class WavError { none, too_short, bad_riff, bad_format, bad_sizes };

struct WavView {
  WavError error = WavError::none;
  std::span<const uint8_t> sample_bytes;  // little-endian int16, D bytes
  size_t sample_count() const { return sample_bytes.size() / 2; }
};

WavView parse_wav(std::string_view file);

// Reads sample i of a WavView (little-endian, independent of the host's byte order).
inline int16_t wav_sample(const WavView& w, size_t i) {
  return static_cast<int16_t>(w.sample_bytes[2 * i] | (w.sample_bytes[2 * i + 1] << 8));
}

}  // namespace jr::server

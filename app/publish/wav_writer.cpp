// The WAV header bytes and the float to 16-bit conversion of the upload's file.
#include "app/publish/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace jr::publish {

namespace {
void put_u32(uint8_t* p, uint32_t v) {
  // Shifting picks the bytes by value, lowest first, so the result is the same on any host: 44100
  // (0xAC44) becomes 44 AC 00 00 in hex.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_u16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// At two bytes a sample, this bounds the working buffer and each sink call at 65,536 bytes.
constexpr size_t kBlockSamples = 32768;
}  // namespace

std::array<uint8_t, kWavHeaderBytes> wav_header(uint32_t data_bytes) {
  constexpr uint16_t kChannels = 1, kBits = 16;
  std::array<uint8_t, kWavHeaderBytes> h{};
  uint8_t* p = h.data();
  std::memcpy(p + 0, "RIFF", 4);
  // This size leaves out the 8 bytes up to its own end, hence 44 - 8 = 36. The sum stays within 32
  // bits only for lengths that wav_data_bytes accepts.
  put_u32(p + 4, 36 + data_bytes);
  std::memcpy(p + 8, "WAVE", 4);
  std::memcpy(p + 12, "fmt ", 4);
  put_u32(p + 16, 16);
  put_u16(p + 20, 1);
  put_u16(p + 22, kChannels);
  put_u32(p + 24, kWavSampleRate);
  put_u32(p + 28, kWavSampleRate * kChannels * (kBits / 8));
  put_u16(p + 32, kChannels * (kBits / 8));
  put_u16(p + 34, kBits);
  std::memcpy(p + 36, "data", 4);
  put_u32(p + 40, data_bytes);
  return h;
}

int16_t pcm16(float sample) {
  // The test comes before the clamp because clamp hands NaN through, and converting NaN to an
  // integer is undefined.
  if (std::isnan(sample)) return 0;
  // In double the product is exact, so the truncation is of the true value.
  const double v = static_cast<double>(std::clamp(sample, -1.0f, 1.0f)) * 32767.0;
  return static_cast<int16_t>(std::trunc(v));
}

uint32_t wav_data_bytes(size_t samples) {
  // The limit is 2,147,483,629 samples: doubled plus 36 that is 4,294,967,294, which still fits.
  // Testing before the multiplication keeps the product from wrapping.
  constexpr size_t kMax = (std::numeric_limits<uint32_t>::max() - 36) / 2;
  if (samples > kMax) throw std::length_error("take too long for a WAV file");
  return static_cast<uint32_t>(samples * 2);
}

void write_wav(std::span<const float> take, const ByteSink& sink) {
  // The length check runs before the first sink call, so a take that is too long throws with
  // nothing written.
  const auto header = wav_header(wav_data_bytes(take.size()));
  sink(header);
  // A short take gets a buffer of just its own size; an empty one skips the loop and yields the
  // header alone.
  std::vector<uint8_t> block(std::min(take.size(), kBlockSamples) * 2);
  for (size_t at = 0; at < take.size(); at += kBlockSamples) {
    const size_t n = std::min(kBlockSamples, take.size() - at);
    for (size_t i = 0; i < n; ++i)
      put_u16(block.data() + 2 * i, static_cast<uint16_t>(pcm16(take[at + i])));
    // The next round overwrites the block, so the sink must use or copy these bytes before it
    // returns.
    sink(std::span<const uint8_t>(block.data(), n * 2));
  }
}

std::vector<uint8_t> encode_wav(std::span<const float> take) {
  std::vector<uint8_t> out;
  out.reserve(kWavHeaderBytes + 2 * take.size());
  write_wav(take,
            [&out](std::span<const uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); });
  return out;
}

}  // namespace jr::publish

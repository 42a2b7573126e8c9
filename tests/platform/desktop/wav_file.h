// Writes small 16-bit PCM WAV files for the microphone tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace jr::test {

// Writes a 44-byte header and then the samples as they lie in memory, so it relies on a
// little-endian host. Samples of several channels must already be interleaved.
inline void write_wav(const std::string& path, const std::vector<int16_t>& samples, int rate,
                      int channels) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 100 samples make 200 data bytes and 236 here.
  u32(36 + data);
  f.write("WAVE", 4);
  f.write("fmt ", 4);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  f.write("data", 4);
  u32(data);
  f.write(reinterpret_cast<const char*>(samples.data()), data);
}

}  // namespace jr::test

// Take generation for tests (see takes.h); mirrors the app's WAV writer byte for byte.
#include "support/takes.h"

#include <zlib.h>

#include <cmath>
#include <stdexcept>

namespace jr::server::test {

// Makes sine tones as float samples at 44100 Hz and turns them into the bytes a test uploads.
// wav_of() packs samples as 16-bit mono WAV through put32() and put16(), which write the low byte
// first; zlib_compress() and url_encode() work on any string.
std::vector<float> tone_take(double seconds, double freq) {
  size_t n = static_cast<size_t>(seconds * 44100);
  std::vector<float> take(n);
  for (size_t i = 0; i < n; ++i)
    take[i] = static_cast<float>(0.4 * std::sin(2 * 3.14159265358979 * freq * static_cast<double>(i) / 44100.0));
  return take;
}

namespace {
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
}  // namespace

std::string wav_of(const std::vector<float>& take) {
  uint32_t d = static_cast<uint32_t>(take.size() * 2);
  std::string s = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8, plus the data. One
  // second has 88200 data bytes, so 88236 is written.
  put32(s, 36 + d);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, 1);
  put32(s, 44100);
  put32(s, 88200);
  put16(s, 2);
  put16(s, 16);
  s += "data";
  put32(s, d);
  s.reserve(44 + d);
  // Samples must lie within -1 to 1 to fit int16_t. The cast drops the fraction: 0.4 becomes
  // 13106.
  for (float f : take) put16(s, static_cast<uint16_t>(static_cast<int16_t>(f * 32767.0f)));
  return s;
}

std::string zlib_compress(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), 6) != Z_OK)
    throw std::runtime_error("compress failed");
  // compress2() has replaced the worst-case bound in size with the length actually written.
  out.resize(size);
  return out;
}

std::string url_encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // unsigned char keeps c >> 4 a valid index for bytes above 0x7F; '|' becomes %7C.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace jr::server::test

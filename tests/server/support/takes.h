// Generated recordings for upload tests: the WAV bytes the app writes for a take of float
// samples, and zlib compression of a whole body.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jr::server::test {

// A sine tone of the given length, as the app's take: floats in -1..1 at 44,100 Hz.
std::vector<float> tone_take(double seconds, double freq = 220.0);
// The app's WAV: 44-byte header, then each float x 32767 truncated toward zero, little-endian.
std::string wav_of(const std::vector<float>& take);
std::string zlib_compress(const std::string& data);
// Percent-encodes a query value (everything but unreserved characters).
std::string url_encode(const std::string& text);

}  // namespace jr::server::test

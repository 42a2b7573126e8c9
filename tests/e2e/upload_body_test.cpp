// The app's upload body meets the server's reading of it: the take's WAV compressed by the app
// (Huffman-coded zlib, made off the app thread) inflates under the server's cap and parses as
// the same 16-bit samples, up to the longest take.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/publish/compress.h"
#include "app/publish/wav_writer.h"
#include "server/http/zlib_inflate.h"
#include "server/protocol/wav_header.h"

namespace jr {
namespace {

// A voice-like take: a wandering harmonic tone under a syllable envelope, over a noise floor.
std::vector<float> voice_like(double seconds) {
  std::vector<float> take(static_cast<size_t>(seconds * 44100));
  double phase = 0;
  uint32_t noise = 12345;
  for (size_t i = 0; i < take.size(); ++i) {
    const double t = static_cast<double>(i) / 44100;
    phase += 2 * M_PI * (120 + 30 * std::sin(2 * M_PI * 0.7 * t)) / 44100;
    const double env = std::pow(std::max(0.0, std::sin(2 * M_PI * 2.3 * t)), 2);
    noise = noise * 1664525u + 1013904223u;
    const double floor = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.004;
    take[i] = static_cast<float>(env * (0.3 * std::sin(phase) + 0.1 * std::sin(3 * phase)) + floor);
  }
  return take;
}

TEST(UploadBody, TheServerInflatesAndReadsWhatTheAppCompressed) {
  for (double seconds : {0.5, 12.0, 180.0}) {
    const std::vector<float> take = voice_like(seconds);
    const std::vector<uint8_t> body = publish::compressed_wav(take);
    const auto inflated = server::inflate_capped(
        std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
        server::kInflateCap);
    ASSERT_EQ(inflated.status, server::InflateStatus::ok) << seconds << " s";
    const std::vector<uint8_t> wav = publish::encode_wav(take);
    ASSERT_EQ(inflated.data.size(), wav.size()) << seconds << " s";
    EXPECT_TRUE(inflated.data == std::string(wav.begin(), wav.end())) << seconds << " s";
    const server::WavView view = server::parse_wav(inflated.data);
    ASSERT_EQ(view.error, server::WavError::none) << seconds << " s";
    ASSERT_EQ(view.sample_count(), take.size());
    for (size_t i : {size_t{0}, take.size() / 2, take.size() - 1})
      EXPECT_EQ(server::wav_sample(view, i), publish::pcm16(take[i])) << seconds << " s at " << i;
  }
}

}  // namespace
}  // namespace jr

// Tests of the MP3 decoder on files made here with libmp3lame: length and frame count, the sine's
// frequency, mono widened, other rates resampled, extraction bounds, and bad input.
#include "platform/audio/mp3_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/audio/mp3_fixture.h"

namespace jr::platform {
namespace {

// Frequency of a channel from its zero crossings (rising), over frames [from, to).
double frequency(const DecodedSound& s, int channel, int64_t from, int64_t to) {
  // Samples are interleaved, two floats per frame, so frame i of a channel sits at 2 * i +
  // channel. The scan starts one frame after from because each step looks back at the previous
  // frame.
  const auto x = s.samples();
  int64_t first = -1, last = -1, rises = 0;
  for (int64_t i = from + 1; i < to; ++i) {
    if (x[2 * (i - 1) + channel] < 0 && x[2 * i + channel] >= 0) {
      if (first < 0) first = i;
      last = i;
      ++rises;
    }
  }
  // A single rise spans no period, and last - first would be zero in the division below.
  if (rises < 2) return 0;
  // n rises enclose n - 1 periods. A 440 Hz tone over 79,380 frames has about 792 of them, so
  // placing a crossing one whole frame off shifts the result by less than 0.01 Hz.
  return static_cast<double>(rises - 1) * static_cast<double>(kOutputRate) /
         static_cast<double>(last - first);
}

// The largest absolute sample of one channel; stepping by two from the channel's index skips the
// other one.
double peak(const DecodedSound& s, int channel) {
  double p = 0;
  const auto x = s.samples();
  for (size_t i = channel; i < x.size(); i += 2) p = std::max(p, std::fabs(double{x[i]}));
  return p;
}

TEST(Mp3Decoder, StereoSineKeepsLengthFramesAndFrequencies) {
  const int frames = 2 * 44100;
  const auto mp3 =
      fixture::encode_mp3(fixture::sine(frames, 2, 44100, 440, 0.5, 660), 2, 44100, 128);
  const DecodeResult r = decode_mp3(mp3);
  ASSERT_TRUE(r.sound) << r.error;
  EXPECT_TRUE(r.error.empty());
  EXPECT_EQ(r.sound->frames(), frames);  // gapless: the encoder's delay and padding are gone
  EXPECT_DOUBLE_EQ(r.sound->length_ms(), 2000);
  // The size reported is that of the compressed input, not of the decoded floats.
  EXPECT_EQ(r.sound->bytes_total(), static_cast<int64_t>(mp3.size()));
  // A tenth of a second is left out at each end, so the measurement rests on the steady tone.
  // Different tones left and right would expose swapped or mixed channels.
  EXPECT_NEAR(frequency(*r.sound, 0, 4410, frames - 4410), 440, 1);
  EXPECT_NEAR(frequency(*r.sound, 1, 4410, frames - 4410), 660, 1);
  EXPECT_NEAR(peak(*r.sound, 0), 0.5, 0.05);
}

TEST(Mp3Decoder, MonoIsWidenedToBothChannels) {
  const int frames = 44100;
  const auto mp3 = fixture::encode_mp3(fixture::sine(frames, 1, 44100, 440, 0.4), 1, 44100, 64);
  const DecodeResult r = decode_mp3(mp3);
  ASSERT_TRUE(r.sound) << r.error;
  EXPECT_EQ(r.sound->frames(), frames);
  const auto x = r.sound->samples();
  // Exact equality holds even after lossy coding, because both sides must carry the same decoded
  // value.
  for (int64_t i = 0; i < r.sound->frames(); ++i) ASSERT_EQ(x[2 * i], x[2 * i + 1]) << i;
  EXPECT_NEAR(frequency(*r.sound, 0, 4410, frames - 4410), 440, 1);
  EXPECT_NEAR(peak(*r.sound, 1), 0.4, 0.05);
}

struct RateCase {
  int rate;
  int channels;
};

class Mp3Rates : public ::testing::TestWithParam<RateCase> {};

TEST_P(Mp3Rates, OtherRatesAreResampledTo44100) {
  const auto [rate, channels] = GetParam();
  const int frames = rate * 2;  // two seconds
  const auto mp3 = fixture::encode_mp3(fixture::sine(frames, channels, rate, 440, 0.5), channels,
                                       rate, channels == 1 ? 32 : 64);
  const DecodeResult r = decode_mp3(mp3);
  ASSERT_TRUE(r.sound) << r.error;
  // Two seconds at 44,100 Hz, plus the encoder's delay and padding where the file carries no
  // gapless information (at most three MPEG frames of 576 samples at 11,025 Hz, widened).
  EXPECT_GE(r.sound->frames(), 88200 - 1152);
  // The 4 is 44,100 / 11,025: three frames of 576 samples widen to 6,912, giving an upper bound of
  // 95,112.
  EXPECT_LE(r.sound->frames(), 88200 + 3 * 576 * 4);
  // The last frame read, 83,789, lies below the shortest length accepted above, 87,048.
  EXPECT_NEAR(frequency(*r.sound, 0, 4410, 88200 - 4410), 440, 2);
  EXPECT_NEAR(frequency(*r.sound, 1, 4410, 88200 - 4410), 440, 2);
}

// 48,000 Hz is the one case where resampling has to reduce the number of frames; the others
// increase it.
INSTANTIATE_TEST_SUITE_P(Rates, Mp3Rates,
                         ::testing::Values(RateCase{22050, 1}, RateCase{11025, 1},
                                           RateCase{48000, 2}, RateCase{16000, 1}));

// Each sample equals its own index, so a copied value tells where it came from: start 95 with 10
// frames asked must give 5 frames holding 190 to 199. A negative start copies nothing instead of
// being clipped to 0.
TEST(Mp3Decoder, ExtractCopiesWithinTheSoundOnly) {
  std::vector<float> pcm(2 * 100);
  for (int i = 0; i < 200; ++i) pcm[i] = static_cast<float>(i);
  const DecodedSound s(std::move(pcm), 7);
  struct Case {
    int64_t start, frames, copied;
  };
  for (const Case c :
       {Case{0, 10, 10}, Case{95, 10, 5}, Case{99, 1, 1}, Case{100, 4, 0}, Case{500, 4, 0},
        Case{-1, 4, 0}, Case{0, 0, 0}, Case{0, -3, 0}, Case{0, 1000, 100}}) {
    // Room for the largest request plus one spare frame. The filler -1 occurs nowhere in the
    // source, so an overrun shows.
    std::vector<float> out(2 * 1000 + 2, -1.0f);
    EXPECT_EQ(s.extract(out.data(), c.start, c.frames), c.copied) << c.start << " " << c.frames;
    for (int64_t i = 0; i < c.copied * 2; ++i)
      ASSERT_EQ(out[i], static_cast<float>(c.start * 2 + i));
    EXPECT_EQ(out[c.copied * 2], -1.0f);  // nothing written past the copied frames
  }
  EXPECT_EQ(DecodedSound(std::vector<float>(5), 0).frames(), 2);  // an odd float is dropped
}

std::vector<uint8_t> bytes_of(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Repeatable pseudo-random bytes from a xorshift generator. The seed must not be 0, which would
// stay 0 and yield only zero bytes.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    b = static_cast<uint8_t>(seed);
  }
  return v;
}

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct BadCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* error_start;
};

class Mp3Bad : public ::testing::TestWithParam<BadCase> {};

TEST_P(Mp3Bad, GivesAnErrorAndNoSound) {
  const DecodeResult r = decode_mp3(GetParam().bytes);
  EXPECT_FALSE(r.sound);
  // rfind from position 0 matches a prefix only, leaving the rest of the message free to vary.
  EXPECT_EQ(r.error.rfind(GetParam().error_start, 0), 0u) << r.error;
}

std::vector<uint8_t> sine_mp3() {
  return fixture::encode_mp3(fixture::sine(3 * 44100, 2, 44100, 440, 0.5), 2, 44100, 128);
}

// Callers keep n below the file's size, since resize would otherwise pad with zeros. At 128 kbit/s
// and 44,100 Hz an MPEG frame takes about 417 bytes, so a 300-byte cut holds no complete one.
std::vector<uint8_t> first_bytes(std::vector<uint8_t> v, size_t n) {
  v.resize(n);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Mp3Bad,
    ::testing::Values(
        BadCase{"empty", {}, "empty MP3 file"},
        BadCase{"html",
                bytes_of("<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>"
                         "<body><h1>Not Found</h1><p>The requested URL was not found on this "
                         "server.</p></body></html>\n"),
                "not an MP3 file"},
        BadCase{"noise", noise(20000, 12345), "not an MP3 file"},
        BadCase{"zeros", std::vector<uint8_t>(5000, 0), "not an MP3 file"},
        BadCase{"header_only", first_bytes(sine_mp3(), 300), "not an MP3 file"},
        BadCase{"half", first_bytes(sine_mp3(), sine_mp3().size() / 2), "truncated MP3"}),
    [](const auto& p) { return std::string(p.param.name); });

// Unlike a file cut short, a complete one followed by foreign bytes still gives a sound, and the
// exact count shows that the junk added no frames.
TEST(Mp3Decoder, JunkAfterTheFramesEndsTheSoundThere) {
  auto mp3 = sine_mp3();
  const auto junk = bytes_of("<html>trailing page</html>");
  mp3.insert(mp3.end(), junk.begin(), junk.end());
  const DecodeResult r = decode_mp3(mp3);
  ASSERT_TRUE(r.sound) << r.error;
  EXPECT_EQ(r.sound->frames(), 3 * 44100);
}

TEST(Mp3Decoder, RefusesSoundsOverTheLimit) {
  DecodeLimits limits;
  // The input has 132,300 frames, three times the limit; it must be refused outright, not
  // shortened to fit.
  limits.max_frames = 44100;  // one second
  const DecodeResult r = decode_mp3(sine_mp3(), limits);
  EXPECT_FALSE(r.sound);
  EXPECT_EQ(r.error.rfind("MP3 too long", 0), 0u) << r.error;
}

}  // namespace
}  // namespace jr::platform

// Tests of the joke playback's voice generator: block sizes and positions at rates 1 and 1.3,
// the interpolated values on a small hand-computed fixture, the sound's last blocks.
#include "app/audio/pitch_shifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/mp3_decoder.h"

namespace jr::audio {
namespace {

// A sound whose frame k is (k / 1000, (k mod 7) / 10): a ramp on the left shows the position,
// a saw on the right shows which two frames were mixed.
platform::DecodedSound fixture_sound(int64_t frames) {
  std::vector<float> s(static_cast<size_t>(frames) * 2);
  for (int64_t k = 0; k < frames; ++k) {
    s[2 * k] = static_cast<float>(static_cast<double>(k) / 1000.0);
    s[2 * k + 1] = static_cast<float>(static_cast<double>(k % 7) / 10.0);
  }
  return platform::DecodedSound(std::move(s), frames / 3);
}

std::vector<float> block_buffer() {
  return std::vector<float>(2 * BLOCK_SIZE, -9.0f);
}

struct RateCase {
  double rate;
  int64_t need;
};

class PitchRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(PitchRate, FullBlockAsksNeedFramesAndAdvancesBothPositions) {
  const auto [rate, need] = GetParam();
  const auto sound = fixture_sound(100000);
  PitchShifterState st;
  auto out = block_buffer();
  std::vector<std::pair<int64_t, int64_t>> calls;
  const ExtractFrames extract = [&](float* dst, int64_t start, int64_t frames) {
    calls.emplace_back(start, frames);
    return sound.extract(dst, start, frames);
  };
  for (int b = 0; b < 3; ++b) {
    const PitchBlock r = pitch_shift_block(st, rate, extract, out);
    EXPECT_EQ(r.need, need);
    EXPECT_EQ(r.got, need);
    EXPECT_EQ(r.count, BLOCK_SIZE);
  }
  // The extraction start runs on by need, the source position by BLOCK_SIZE x R.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], std::make_pair(int64_t{0}, need));
  EXPECT_EQ(calls[1], std::make_pair(need, need));
  EXPECT_EQ(calls[2], std::make_pair(2 * need, need));
  EXPECT_DOUBLE_EQ(st.channel_voice_pitch_pos, 3.0 * static_cast<double>(need));
  EXPECT_DOUBLE_EQ(st._position, 3 * BLOCK_SIZE * rate);
}

INSTANTIATE_TEST_SUITE_P(Rates, PitchRate,
                         ::testing::Values(RateCase{1.0, 8194}, RateCase{1.15, 9423},
                                           RateCase{1.3, 10652}));

struct ValueCase {
  double rate;
  double position;  // _position before the block (its fraction is alpha)
  int i;            // output frame
  float left, right;
};

class PitchValues : public ::testing::TestWithParam<ValueCase> {};

// Values worked out by hand: x = alpha + i R, j = int(x), w = x - j,
// out = frame j + w (frame j+1 - frame j).
TEST_P(PitchValues, InterpolatesBetweenFramesJAndJPlusOne) {
  const ValueCase c = GetParam();
  const auto sound = fixture_sound(20000);
  PitchShifterState st;
  st._position = c.position;
  auto out = block_buffer();
  pitch_shift_block(st, c.rate, sound, out);
  EXPECT_NEAR(out[2 * c.i], c.left, 1e-6) << "i " << c.i;
  EXPECT_NEAR(out[2 * c.i + 1], c.right, 1e-6) << "i " << c.i;
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, PitchValues,
    ::testing::Values(
        // R = 1, alpha 0: the frames themselves.
        ValueCase{1.0, 0, 0, 0.000f, 0.0f}, ValueCase{1.0, 0, 9, 0.009f, 0.2f},
        // R = 1, alpha 0.25 (from _position 3.25): a quarter of the way to the next frame.
        ValueCase{1.0, 3.25, 0, 0.00025f, 0.025f}, ValueCase{1.0, 3.25, 6, 0.00625f, 0.45f},
        // R = 1.3, alpha 0: x = 1.3 -> frames 1 and 2 at w 0.3; x = 6.5 -> frames 6 and 7
        // (right 0.6 and 0.0); x = 13 -> frame 13 (right 0.6, w 0).
        ValueCase{1.3, 0, 1, 0.0013f, 0.13f}, ValueCase{1.3, 0, 2, 0.0026f, 0.26f},
        ValueCase{1.3, 0, 5, 0.0065f, 0.3f}, ValueCase{1.3, 0, 10, 0.013f, 0.6f},
        // R = 1.3, alpha 0.5: x = 0.5 + 4 x 1.3 = 5.7 -> frames 5 and 6 at w 0.7.
        ValueCase{1.3, 7.5, 4, 0.0057f, 0.57f}));

TEST(PitchShifter, StartsAtTheStoredFrameRoundedDown) {
  const auto sound = fixture_sound(20000);
  PitchShifterState st;
  st.channel_voice_pitch_pos = 1000.7;
  auto out = block_buffer();
  pitch_shift_block(st, 1.0, sound, out);
  EXPECT_FLOAT_EQ(out[0], 1.0f);    // frame 1000
  EXPECT_FLOAT_EQ(out[2], 1.001f);  // frame 1001
  EXPECT_DOUBLE_EQ(st.channel_voice_pitch_pos, 1000.7 + 8194);
}

struct LastBlockCase {
  double rate;
  double position;
  int64_t left;     // frames of the sound after the extraction start
  int64_t count;    // int(left / R)
  float last_left;  // left value of frame count - 1
};

class PitchLastBlock : public ::testing::TestWithParam<LastBlockCase> {};

TEST_P(PitchLastBlock, ShortBlockInterpolatesGotOverRThenZeros) {
  const LastBlockCase c = GetParam();
  const int64_t frames = 50000;
  const auto sound = fixture_sound(frames);
  PitchShifterState st;
  st._position = c.position;
  st.channel_voice_pitch_pos = static_cast<double>(frames - c.left);
  auto out = block_buffer();
  const PitchBlock r = pitch_shift_block(st, c.rate, sound, out);
  EXPECT_EQ(r.got, c.left);
  EXPECT_EQ(r.count, c.count);
  if (c.count > 0) {
    EXPECT_NEAR(out[2 * (c.count - 1)], c.last_left, 1e-5);  // floats near 50
  }
  for (int64_t i = c.count; i < BLOCK_SIZE; ++i) {
    ASSERT_EQ(out[2 * i], 0.0f) << i;
    ASSERT_EQ(out[2 * i + 1], 0.0f) << i;
  }
  // Every later block is silence, and the positions still advance.
  for (int b = 0; b < 2; ++b) {
    const double pitch_before = st.channel_voice_pitch_pos;
    const PitchBlock after = pitch_shift_block(st, c.rate, sound, out);
    EXPECT_EQ(after.got, 0);
    EXPECT_EQ(after.count, 0);
    EXPECT_DOUBLE_EQ(st.channel_voice_pitch_pos, pitch_before + static_cast<double>(after.need));
    for (float v : out) ASSERT_EQ(v, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EndOfSound, PitchLastBlock,
    ::testing::Values(
        // 100 frames left at R = 1.3: 76 frames; the last at x = 97.5 between 49,997 and 49,998.
        LastBlockCase{1.3, 0, 100, 76, 49.9975f},
        // R = 1, alpha 0: 100 frames, the last is the sound's last frame itself.
        LastBlockCase{1.0, 0, 100, 100, 49.999f},
        // R = 1, alpha 0.5: the last frame reaches half way past the sound's end, into silence.
        LastBlockCase{1.0, 0.5, 100, 100, 49.999f / 2},
        // One frame left: int(1 / 1.3) = 0 frames, the whole block is silence.
        LastBlockCase{1.3, 0, 1, 0, 0.0f}));

ExtractFrames extract_from(const platform::DecodedSound& sound) {
  return [&sound](float* dst, int64_t start, int64_t frames) {
    return sound.extract(dst, start, frames);
  };
}

TEST(PitchShifter, ScratchIsReusedAcrossBlocks) {
  const auto sound = fixture_sound(100000);
  const ExtractFrames sound_frames = extract_from(sound);
  PitchShifterState st;
  auto out = block_buffer();
  pitch_shift_block(st, 1.3, sound_frames, out);
  const float* data = st._target.data();
  const size_t size = st._target.size();
  for (int b = 0; b < 4; ++b) pitch_shift_block(st, b % 2 ? 1.0 : 1.3, sound_frames, out);
  EXPECT_EQ(st._target.data(), data);
  EXPECT_EQ(st._target.size(), size);
}

TEST(PitchShifter, StaleScratchNeverLeaksIntoTheLastFrame) {
  // A full block leaves frames in the scratch; the next, short block must not mix them in.
  const auto sound = fixture_sound(8194 + 10);
  const ExtractFrames sound_frames = extract_from(sound);
  PitchShifterState st;
  st._position = 0.5;
  auto out = block_buffer();
  pitch_shift_block(st, 1.0, sound_frames, out);
  const PitchBlock r = pitch_shift_block(st, 1.0, sound_frames, out);
  ASSERT_EQ(r.got, 10);
  ASSERT_EQ(r.count, 10);
  // alpha is 0.5 again (8192 is whole): frame 9 is halfway between the last frame and silence.
  EXPECT_NEAR(out[2 * 9], (8194 + 9) / 1000.0 / 2, 1e-6);
}

struct SaneRateCase {
  double rate;
  int64_t need;
};

class PitchSaneRate : public ::testing::TestWithParam<SaneRateCase> {};

TEST_P(PitchSaneRate, RatesFromTheListAreHeldToAPlayableRange) {
  const auto sound = fixture_sound(1000);
  PitchShifterState st;
  auto out = block_buffer();
  EXPECT_EQ(pitch_shift_block(st, GetParam().rate, sound, out).need, GetParam().need);
  EXPECT_TRUE(std::isfinite(st._position));
}

INSTANTIATE_TEST_SUITE_P(Outside, PitchSaneRate,
                         ::testing::Values(SaneRateCase{0, 8194}, SaneRateCase{-1, 8194},
                                           SaneRateCase{NAN, 8194}, SaneRateCase{INFINITY, 8194},
                                           SaneRateCase{0.1, 2050}, SaneRateCase{9, 32770}));

TEST(PitchShifter, MatchesTheRunningSumFormWithinFloatPrecision) {
  // The player keeps w by adding R and subtracting 1; this generator computes w = x - j. Both
  // give the same floats to within rounding over whole blocks.
  const auto sound = fixture_sound(60000);
  for (double rate : {1.0, 1.02, 1.15, 1.3}) {
    PitchShifterState st;
    st._position = 0.37;
    auto out = block_buffer();
    const PitchBlock r = pitch_shift_block(st, rate, sound, out);
    const auto all = sound.samples();
    double x = 0.37, w = 0.37;
    int64_t prev = -1;
    double l0 = 0, r0 = 0, l1 = 0, r1 = 0;
    for (int64_t i = 0; i < r.count; ++i) {
      const int64_t j = static_cast<int64_t>(x);
      if (j != prev) {
        l0 = all[2 * j], r0 = all[2 * j + 1], l1 = all[2 * j + 2], r1 = all[2 * j + 3];
        prev = j;
      }
      ASSERT_NEAR(out[2 * i], l0 + w * (l1 - l0), 1e-6) << rate << " " << i;
      ASSERT_NEAR(out[2 * i + 1], r0 + w * (r1 - r0), 1e-6) << rate << " " << i;
      x += rate;
      w += rate;
      while (w >= 1.0) w -= 1.0;
    }
  }
}

TEST(PitchShifter, EveryKernelAndBothSourcesGiveTheSameFloats) {
  // Odd-length sound so that the last blocks end on an odd count and at every alignment.
  std::vector<float> samples(2 * 40001);
  uint32_t seed = 99;
  for (float& v : samples) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>((seed >> 8) / 8388608.0 - 1.0);
  }
  const platform::DecodedSound sound(std::move(samples), 1);
  const ExtractFrames sound_frames = extract_from(sound);
  for (double rate : {1.0, 1.0000001, 1.15, 1.3, 0.8, 3.7}) {
    std::vector<std::vector<float>> outs;
    for (PitchKernel k : {PitchKernel::Scalar, PitchKernel::Sse2, PitchKernel::Avx2}) {
      set_pitch_kernel(k);
      for (bool in_place : {false, true}) {
        PitchShifterState st;
        st._position = 0.61;
        std::vector<float> all;
        auto out = block_buffer();
        for (int b = 0; b < 6; ++b) {
          if (in_place)
            pitch_shift_block(st, rate, sound, out);
          else
            pitch_shift_block(st, rate, sound_frames, out);
          all.insert(all.end(), out.begin(), out.end());
        }
        outs.push_back(std::move(all));
      }
    }
    set_pitch_kernel(PitchKernel::Avx2);
    for (size_t k = 1; k < outs.size(); ++k) {
      ASSERT_EQ(outs[k].size(), outs[0].size());
      for (size_t i = 0; i < outs[0].size(); ++i)
        ASSERT_EQ(outs[k][i], outs[0][i]) << "rate " << rate << " run " << k << " float " << i;
    }
  }
}

}  // namespace
}  // namespace jr::audio

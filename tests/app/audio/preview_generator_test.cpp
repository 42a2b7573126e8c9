// Tests of the preview generator: doubling at r = 0.5, skipping at 0.65, the early end with
// whole frames, and the fast path agreeing float for float with the plain running loop.
#include "app/audio/preview_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace jr::audio {
namespace {

// Sample k of the take is k itself, so every output float names the sample it carries.
std::vector<float> counting_take(int64_t n) {
  std::vector<float> t(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) t[static_cast<size_t>(k)] = static_cast<float>(k);
  return t;
}

std::vector<float> out_buffer() {
  return std::vector<float>(PREVIEW_BLOCK_FLOATS, -1.0f);
}

TEST(Preview, HalfRateWritesEverySampleTwice) {
  const auto take = counting_take(20000);
  double pos = 0;
  auto out = out_buffer();
  ASSERT_EQ(preview_block(take, 0.5, pos, out), PREVIEW_BLOCK_FLOATS);
  for (int k = 0; k < 4096; ++k) {
    ASSERT_EQ(out[2 * k], k);
    ASSERT_EQ(out[2 * k + 1], k);
  }
  EXPECT_DOUBLE_EQ(pos, 4096);
  ASSERT_EQ(preview_block(take, 0.5, pos, out), PREVIEW_BLOCK_FLOATS);
  EXPECT_EQ(out[0], 4096);
  EXPECT_EQ(out[1], 4096);
  EXPECT_EQ(out[8191], 8191);
}

TEST(Preview, FastestSliderSkipsToTheNearestLowerSample) {
  const auto take = counting_take(20000);
  double pos = 0;
  auto out = out_buffer();
  ASSERT_EQ(preview_block(take, 0.65, pos, out), PREVIEW_BLOCK_FLOATS);
  // x = 0, 0.65, 1.3, 1.95, 2.6, 3.25, 3.9, 4.55, 5.2, 5.85
  const std::vector<float> first = {0, 0, 1, 1, 2, 3, 3, 4, 5, 5};
  for (size_t n = 0; n < first.size(); ++n) EXPECT_EQ(out[n], first[n]) << n;
  EXPECT_DOUBLE_EQ(pos, 8192 * 0.65);
  // 8192 floats at 0.65 cover about 5,325 samples.
  EXPECT_NEAR(out[8191], 8191 * 0.65, 1.0);
}

struct EndCase {
  int64_t take_size;
  double r;
  int64_t floats;           // floats the block holds
  std::vector<float> tail;  // its last floats
};

class PreviewEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(PreviewEnd, UsedUpTakeEndsTheBlockOnAWholeFrame) {
  const EndCase c = GetParam();
  const auto take = counting_take(c.take_size);
  double pos = 0;
  auto out = out_buffer();
  const int64_t n = preview_block(take, c.r, pos, out);
  EXPECT_EQ(n, c.floats);
  EXPECT_EQ(n % 2, 0);
  for (size_t k = 0; k < c.tail.size(); ++k)
    EXPECT_EQ(out[static_cast<size_t>(n) - c.tail.size() + k], c.tail[k]) << k;
  EXPECT_DOUBLE_EQ(pos, 8192 * c.r);  // the position moves on by a whole block regardless
  // The next request yields nothing: the preview output stops.
  EXPECT_EQ(preview_block(take, c.r, pos, out), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Takes, PreviewEnd,
    ::testing::Values(
        // 4,095 samples at 0.5: every sample twice, two floats short of a full block.
        EndCase{4095, 0.5, 8190, {4093, 4093, 4094, 4094}},
        // 3 samples at 0.65: 0 0 1 1 2, the end falls after an odd count: 2 once more.
        EndCase{3, 0.65, 6, {0, 0, 1, 1, 2, 2}},
        // 2 samples at 0.65: 0 0 1 1, an even count, nothing added.
        EndCase{2, 0.65, 4, {0, 0, 1, 1}},
        // An empty take: nothing at all.
        EndCase{0, 0.5, 0, {}}));

TEST(Preview, FastPathMatchesTheRunningLoopFloatForFloat) {
  // Every slider step and some odd rates, from the start and from positions that sit just
  // below a power of two, where the running sum changes its rounding.
  const auto take = counting_take(600000);
  std::vector<double> rates;
  for (int v = 50; v <= 65; ++v) rates.push_back(v / 100.0);
  rates.insert(rates.end(), {0.5000000000000001, 0.6180339887, 1.0, 1.7, 0.123456789});
  const std::vector<double> starts = {0, 0.3, 1023.9, 4095.75, 65535.99, 262143.7, 599990};
  for (double r : rates) {
    for (double start : starts) {
      double fast_pos = start, ref_pos = start;
      auto fast = out_buffer(), ref = out_buffer();
      for (int b = 0; b < 6; ++b) {
        const int64_t nf = preview_block(take, r, fast_pos, fast);
        const int64_t nr = preview_block_reference(take, r, ref_pos, ref);
        ASSERT_EQ(nf, nr) << "r " << r << " start " << start << " block " << b;
        for (int64_t k = 0; k < nr; ++k)
          ASSERT_EQ(fast[k], ref[k]) << "r " << r << " start " << start << " float " << k;
        ASSERT_EQ(fast_pos, ref_pos);
      }
    }
  }
}

TEST(Preview, PositionBeforeTheTakeOrNotANumberEndsAtOnce) {
  const auto take = counting_take(100);
  auto out = out_buffer();
  double pos = -5;
  EXPECT_EQ(preview_block(take, 0.5, pos, out), 0);
  pos = NAN;
  EXPECT_EQ(preview_block(take, 0.5, pos, out), 0);
}

}  // namespace
}  // namespace jr::audio

// The countdown's seconds from the probe times and the body's size, the probe's size, and the
// length field of the upload.
#include "app/publish/upload_estimate.h"

#include <gtest/gtest.h>

namespace jr::publish {
namespace {

// The estimate takes the faster probe, min(T1, T2), less the mean of G1 and G2, scales it from the
// probe's size to the whole body and rounds up to seconds. Step k then shows that estimate minus
// k.
TEST(UploadEstimate, CountsDownByOneEachStepFromTheEstimate) {
  // G1 = G2 = 100, T1 = 600, T2 = 500, W = 1,000,000: ceil(1e6 x 400 / 50000 / 1000) = 8.
  const SpeedCheck s{.g1 = 100, .g2 = 100, .t1 = 600, .t2 = 500, .body_bytes = 1000000};
  const int64_t expected[] = {7, 6, 5, 4, 3, 2, 1};
  for (int64_t k = 1; k <= 7; ++k) EXPECT_EQ(countdown_seconds(s, k), expected[k - 1]) << k;
  // One second left already counts as done, so the last number a user sees is 2.
  EXPECT_FALSE(countdown_done(2));
  EXPECT_TRUE(countdown_done(1));
}

TEST(UploadEstimate, Table) {
  struct Case {
    SpeedCheck s;
    int64_t k, seconds;
    const char* why;
  };
  // Results may go below zero, since nothing is clamped. For the three-minute row, 15,900,000 /
  // 50,000 x 1000 ms is 318 s, and step 3 leaves 315.
  const Case cases[] = {
      {{100, 100, 600, 500, 1000000}, 1, 7, "the slower probe does not count"},
      {{100, 100, 500, 600, 1000000}, 1, 7, "either probe may be the faster"},
      {{100, 0, 600, 500, 1000000}, 1, 8, "G2 not arrived counts 0: 500 - 50 gives 9"},
      {{0, 0, 0, 0, 1000000}, 1, -1, "nothing measured"},
      {{300, 300, 200, 250, 1000000}, 1, -3, "probes faster than the round trips: ceil(-2)"},
      {{300, 301, 200, 250, 1000000}, 1, -3, "ceil(-2.01) is -2"},
      {{101, 100, 600, 500, 1000000}, 1, 7, "ceil(7.99) is 8"},
      {{100, 100, 600, 500, 1000001}, 1, 8, "a byte more: ceil(8.000008)"},
      {{0, 0, 1000, 1000, 15900000}, 3, 315, "a three-minute take at 50 kB/s"},
      {{0, 0, 500, 500, 20000}, 1, 0, "a body under 50,000 bytes is its own probe: 0.5 s"},
  };
  for (const auto& c : cases) EXPECT_EQ(countdown_seconds(c.s, c.k), c.seconds) << c.why;
}

TEST(UploadEstimate, ProbeIsTheFirst50000BytesOrTheWholeBody) {
  EXPECT_EQ(probe_bytes(1000000), 50000);
  EXPECT_EQ(probe_bytes(50000), 50000);
  EXPECT_EQ(probe_bytes(49999), 49999);
  EXPECT_EQ(probe_bytes(8), 8);
}

TEST(UploadEstimate, LengthIsWholeSecondsRoundedUp) {
  struct Case {
    int64_t bytes, seconds;
  };
  // Sizes are in bytes of 4-byte float samples at 44,100 Hz, so a second is 176,400 bytes. 500,004
  // bytes are 2.83 s and give 3, and a single sample past ten seconds gives 11.
  const Case cases[] = {{441000 * 4, 10}, {441001 * 4, 11}, {44100 * 4 - 4, 1},
                        {500004, 3},      {0, 0},           {7938000 * 4, 180}};
  for (const auto& c : cases) EXPECT_EQ(take_length_seconds(c.bytes), c.seconds) << c.bytes;
}

}  // namespace
}  // namespace jr::publish

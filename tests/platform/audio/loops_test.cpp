// Tests of the shipped background loops: all four decode, last past the 20 s restart point,
// carry sound, and stay apart from each other; bad loop numbers and folders give errors.
#include "platform/audio/loops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace jr::platform {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(JR_SOURCE_DIR) / "assets";

double rms(std::span<const float> x) {
  double s = 0;
  for (float v : x) s += double{v} * v;
  return x.empty() ? 0 : std::sqrt(s / static_cast<double>(x.size()));
}

TEST(Loops, AllFourDecodeAndOutlastTheRestartPoint) {
  std::vector<std::shared_ptr<const DecodedSound>> loops;
  for (int n = 1; n <= kLoopCount; ++n) {
    const DecodeResult r = load_loop(n, kAssets);
    ASSERT_TRUE(r.sound) << n << ": " << r.error;
    EXPECT_GT(r.sound->length_ms(), 20500) << n;  // the loop end restarts at 20,000 ms
    EXPECT_LT(r.sound->length_ms(), 30000) << n;
    const double level = rms(r.sound->samples());
    EXPECT_GT(level, 0.03) << n;
    // Sound right up to the end, so the loop joins without a gap.
    EXPECT_GT(rms(r.sound->samples().last(2 * 44100)), 0.01) << n;
    double p = 0;
    for (float v : r.sound->samples()) p = std::max(p, double{std::fabs(v)});
    EXPECT_LT(p, 1.0) << n;
    loops.push_back(r.sound);
  }
  // Four different pieces, not one file four times.
  for (size_t a = 0; a < loops.size(); ++a)
    for (size_t b = a + 1; b < loops.size(); ++b)
      EXPECT_FALSE(loops[a]->frames() == loops[b]->frames() &&
                   std::equal(loops[a]->samples().begin(), loops[a]->samples().end(),
                              loops[b]->samples().begin()))
          << a + 1 << " and " << b + 1;
}

TEST(Loops, BadNumbersAndFoldersAreErrors) {
  EXPECT_FALSE(load_loop(0, kAssets).sound);
  EXPECT_FALSE(load_loop(5, kAssets).sound);
  const DecodeResult r = load_loop(1, "/nonexistent-assets");
  EXPECT_FALSE(r.sound);
  EXPECT_NE(r.error.find("cannot read"), std::string::npos) << r.error;
  EXPECT_EQ(loop_path("/a", 3), std::filesystem::path("/a/loops/backgr3.mp3"));
}

}  // namespace
}  // namespace jr::platform

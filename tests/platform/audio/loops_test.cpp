// Tests of the shipped background loops: all four decode, last past the 20 s restart point,
// carry sound, and stay apart from each other; bad loop numbers and folders give errors.
#include "platform/audio/loops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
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

// A deferred loop reads nothing but the file's size until it is used; then it holds exactly
// the frames a decode gives. No loop number or file: no sound; a file that is no MP3: silence.
TEST(Loops, ADeferredLoopIsDecodedAtItsFirstUseOnly) {
  auto loop = deferred_loop(2, kAssets);
  ASSERT_TRUE(loop);
  EXPECT_FALSE(loop->decoded());
  EXPECT_EQ(loop->bytes_total(),
            static_cast<int64_t>(std::filesystem::file_size(loop_path(kAssets, 2))));
  EXPECT_FALSE(loop->decoded()) << "the size alone decodes nothing";
  const DecodeResult whole = load_loop(2, kAssets);
  ASSERT_TRUE(whole.sound);
  EXPECT_EQ(loop->frames(), whole.sound->frames());
  EXPECT_TRUE(loop->decoded());
  std::vector<float> a(2000), b(2000);
  ASSERT_EQ(loop->extract(a.data(), 5000, 1000), 1000);
  ASSERT_EQ(whole.sound->extract(b.data(), 5000, 1000), 1000);
  EXPECT_EQ(a, b);

  EXPECT_FALSE(deferred_loop(0, kAssets));
  EXPECT_FALSE(deferred_loop(5, kAssets));
  EXPECT_FALSE(deferred_loop(1, "/no/such/folder"));
  const auto dir = std::filesystem::temp_directory_path() / "jr_deferred_loop_test";
  std::filesystem::create_directories(dir / "loops");
  std::ofstream(loop_path(dir, 3)) << "<html>not a loop</html>";
  auto broken = deferred_loop(3, dir);
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->frames(), 0);
  std::filesystem::remove_all(dir);
}

// The web app starts with empty files standing in for loops still being fetched: a loop used
// before its bytes arrived is silent, and the same sound plays the loop once they have (it was
// silent for good before).
TEST(Loops, ALoopUsedBeforeItsFileArrivedPlaysOnceItHas) {
  const auto dir = std::filesystem::temp_directory_path() / "jr_late_loop_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "loops");
  std::ofstream(loop_path(dir, 1)).flush();  // the stand-in
  auto loop = deferred_loop(1, dir);
  ASSERT_TRUE(loop);
  std::vector<float> got(2000, -9.0f);
  EXPECT_EQ(loop->frames(), 0);
  EXPECT_EQ(loop->extract(got.data(), 0, 1000), 0);
  EXPECT_FALSE(loop->decoded());
  std::filesystem::copy_file(loop_path(kAssets, 1), loop_path(dir, 1),
                             std::filesystem::copy_options::overwrite_existing);
  const DecodeResult whole = load_loop(1, kAssets);
  ASSERT_TRUE(whole.sound);
  EXPECT_EQ(loop->frames(), whole.sound->frames());
  std::vector<float> want(2000);
  ASSERT_EQ(loop->extract(got.data(), 3000, 1000), 1000);
  ASSERT_EQ(whole.sound->extract(want.data(), 3000, 1000), 1000);
  EXPECT_EQ(got, want);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace jr::platform

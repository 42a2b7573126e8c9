// Tests of the recorder's numbers and the record panel's slider: the activity average, the
// recording clock, the level bar, the take buffer, the slider table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/audio/activity.h"
#include "app/audio/take_buffer.h"
#include "app/audio/voice_slider.h"

namespace jr::audio {
namespace {

struct ActivityCase {
  const char* name;
  std::vector<double> levels;
  int avg;
  int counter;
};

class Activity : public ::testing::TestWithParam<ActivityCase> {};

TEST_P(Activity, AverageFollowsTheCountedLevels) {
  const ActivityCase c = GetParam();
  ActivityMeasure m;
  for (double l : c.levels) m.add_level(l);
  EXPECT_EQ(m.activity_avg, c.avg);
  EXPECT_EQ(m.activity_counter, c.counter);
  EXPECT_EQ(static_cast<int>(m.activity_list.size()), c.counter);
}

std::vector<double> nine_of(double v) {
  return std::vector<double>(9, v);
}
std::vector<double> plus(std::vector<double> a, std::vector<double> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, Activity,
    ::testing::Values(
        // (20 + 20) / 1 = 40, then (40 + 20) / 2 = 30.
        ActivityCase{"twenty_twenty", {20, 20}, 30, 2},
        // Below ten entries the average follows v down as well: 100, then (60 + 10) / 2 = 35.
        ActivityCase{"falls_early", {50, 10}, 35, 2},
        // Levels of 3 or below are neither stored nor counted.
        ActivityCase{"quiet", {0, 3, 2.5, -1, 3.9, NAN}, 0, 0},
        ActivityCase{"quiet_between", {3, 20, 1, 20, 0}, 30, 2},
        // Nine levels of 10: v = (90 + 10) / 9 = 11. A loud tenth level changes nothing.
        ActivityCase{"tenth_ignored", plus(nine_of(10), {90}), 11, 10},
        // The eleventh: sum 270, v = (270 + 90) / 11 = 32 > 11, so it rises.
        ActivityCase{"eleventh_rises", plus(nine_of(10), {90, 90}), 32, 11},
        // After the tenth a lower v never lowers it: 9 x 50 -> 55; 10th 4; 11th 4 -> v = 42.
        ActivityCase{"never_falls_late", plus(nine_of(50), {4, 4}), 55, 11},
        // A fractional level counts as its whole part.
        ActivityCase{"fraction", {20.9}, 40, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Activity, ResetStartsATakeAfresh) {
  ActivityMeasure m;
  for (int i = 0; i < 12; ++i) m.add_level(40);
  m.reset();
  EXPECT_EQ(m.activity_avg, 0);
  EXPECT_EQ(m.activity_sum, 0);
  EXPECT_TRUE(m.activity_list.empty());
  m.add_level(20);
  EXPECT_EQ(m.activity_avg, 40);
}

struct ClockCase {
  int64_t after_ms;  // since the first block
  int minute;
  int second;
};

class Clock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(Clock, ElapsedTimeReadsMinuteAndSecond) {
  RecordingClock c;
  c.reset();
  c.on_block(123456);  // the first block sets the start
  EXPECT_EQ(c.minute, 0);
  EXPECT_EQ(c.second, 0);
  c.on_block(123456 + GetParam().after_ms);
  EXPECT_EQ(c.minute, GetParam().minute);
  EXPECT_EQ(c.second, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Times, Clock,
                         ::testing::Values(ClockCase{5000, 0, 5}, ClockCase{5999, 0, 5},
                                           ClockCase{59999, 0, 59}, ClockCase{60000, 1, 0},
                                           ClockCase{61000, 1, 0}));

TEST(Clock, TheMinuteRestartsAtTheBlockThatPassedIt) {
  RecordingClock c;
  c.reset();
  c.on_block(0);
  c.on_block(60040);  // minute 1 starts here, not at 60,000
  c.on_block(65040);
  EXPECT_EQ(c.minute, 1);
  EXPECT_EQ(c.second, 5);
  c.on_block(60040 + 59999);
  EXPECT_EQ(c.second, 59);
  c.on_block(60040 + 60000);
  EXPECT_EQ(c.minute, 2);
  EXPECT_EQ(c.second, 0);
  c.reset();  // a new take counts from its own first block
  c.on_block(500000);
  EXPECT_EQ(c.minute, 0);
  EXPECT_EQ(c.second, 0);
}

TEST(LevelBar, ScaleIsLevelOverThirty) {
  EXPECT_DOUBLE_EQ(level_bar_scale(30), 1.0);
  EXPECT_DOUBLE_EQ(level_bar_scale(15), 0.5);
  EXPECT_DOUBLE_EQ(level_bar_scale(0), 0.0);
}

TEST(TakeBuffer, AppendsBlocksInOrderAndGrowsGeometrically) {
  TakeBuffer take;
  std::vector<float> block(1024);
  int moves = 0;
  const float* data = nullptr;
  const int blocks = 3 * 60 * 44100 / 1024;  // three minutes of 1,024-sample blocks
  for (int b = 0; b < blocks; ++b) {
    for (int i = 0; i < 1024; ++i) block[i] = static_cast<float>(b);
    take.append(block);
    if (take.samples().data() != data) {
      ++moves;
      data = take.samples().data();
    }
  }
  EXPECT_EQ(take.size(), int64_t{blocks} * 1024);
  EXPECT_EQ(take.size_bytes(), take.size() * 4);
  EXPECT_LE(moves, 12);  // 44,100 doubled up to 7.9 M: 9 moves, never one per block
  EXPECT_EQ(take.samples()[0], 0.0f);
  EXPECT_EQ(take.samples()[1024 * 500 + 3], 500.0f);
  EXPECT_EQ(take.samples().back(), static_cast<float>(blocks - 1));
  take.clear();
  EXPECT_TRUE(take.empty());
  take.append(block.data(), 2);
  EXPECT_EQ(take.size(), 2);
  take.append(nullptr, 5);
  take.append(block.data(), -1);
  EXPECT_EQ(take.size(), 2);
}

struct SliderRow {
  double value;
  int first_x;
  int thin;
  double pitch;
};

class Slider : public ::testing::TestWithParam<SliderRow> {};

TEST_P(Slider, FirstWholeXGivesTheRowAndTheXBeforeItDoesNot) {
  const SliderRow r = GetParam();
  const VoiceSlider v = voice_slider_at(r.first_x);
  EXPECT_DOUBLE_EQ(v.slider_value, r.value);
  EXPECT_EQ(v.thin_percent, r.thin);
  EXPECT_DOUBLE_EQ(v.pitch_value, r.pitch);
  if (r.first_x > 145) {
    EXPECT_LT(voice_slider_at(r.first_x - 1).slider_value, r.value);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Track, Slider,
    ::testing::Values(SliderRow{0.5, 145, 0, 1}, SliderRow{0.51, 154, 6, 1.02},
                      SliderRow{0.52, 163, 13, 1.04}, SliderRow{0.53, 172, 20, 1.06},
                      SliderRow{0.54, 181, 26, 1.08}, SliderRow{0.55, 190, 33, 1.1},
                      SliderRow{0.56, 199, 40, 1.12}, SliderRow{0.57, 208, 46, 1.14},
                      SliderRow{0.58, 217, 53, 1.16}, SliderRow{0.59, 226, 60, 1.18},
                      SliderRow{0.6, 235, 66, 1.2}, SliderRow{0.61, 244, 73, 1.22},
                      SliderRow{0.62, 252, 80, 1.24}, SliderRow{0.63, 261, 86, 1.26},
                      SliderRow{0.64, 270, 93, 1.28}, SliderRow{0.65, 279, 100, 1.3}));

TEST(Slider, EndsOfTheTrack) {
  const VoiceSlider right = voice_slider_at(280);
  EXPECT_DOUBLE_EQ(right.slider_value, 0.65);
  EXPECT_EQ(right.thin_percent, 100);
  EXPECT_DOUBLE_EQ(right.pitch_value, 1.3);
  EXPECT_DOUBLE_EQ(voice_slider_at(400).slider_value, 0.65);
  EXPECT_DOUBLE_EQ(voice_slider_at(100).slider_value, 0.5);
  EXPECT_DOUBLE_EQ(voice_slider_at(NAN).slider_value, 0.5);
}

// A snapshot handed to the worker never changes under it, whatever the take does next; with no
// snapshot held, a new take reuses the storage.
TEST(TakeBuffer, ASnapshotKeepsTheTakeAsItWasWhenTaken) {
  const std::vector<float> first = {0.1f, 0.2f, 0.3f};
  for (const char* change : {"clear and append", "append", "release", "reserve"}) {
    TakeBuffer take;
    take.append(first);
    auto snap = take.snapshot();
    const float* storage = snap->data();
    const std::string what = change;
    if (what == "clear and append") {
      take.clear();
      take.append(std::vector<float>{0.9f});
    } else if (what == "append") {
      take.append(std::vector<float>{0.9f, 0.8f});
    } else if (what == "release") {
      take.release();
    } else {
      take.reserve(1 << 20);
    }
    EXPECT_EQ(*snap, first) << change;
    EXPECT_EQ(snap->data(), storage) << change << ": the snapshot's storage stays put";
  }
  TakeBuffer take;
  take.append(first);
  const float* storage = take.samples().data();
  take.snapshot().reset();
  take.clear();
  take.append(std::vector<float>{0.5f});
  EXPECT_EQ(take.samples().data(), storage) << "no snapshot held: the storage is kept";
}

}  // namespace
}  // namespace jr::audio

// Tests of the joke player's arithmetic: the fade's 17th tick, the voice volume, the progress
// with its R - 0.1 factor and the end of a joke, the time text, seek positions.
#include "app/audio/player_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/audio/fade.h"

namespace jr::audio {
namespace {

TEST(Fade, VoiceStartsAtTheSeventeenthTick) {
  double v = 1;
  int tick = 0;
  while (!fade_reached_voice(v)) {
    v = lower_backgr_volume(v);
    ++tick;
    ASSERT_LE(tick, 100);
  }
  EXPECT_EQ(tick, kFadeTicks);
  EXPECT_EQ(tick * kFadeTickMs, 850);
  EXPECT_NEAR(v, 0.15, 1e-9);  // the background stays at about 0.15 under the voice
  EXPECT_FALSE(fade_reached_voice(backgr_volume_after(1, 16)));
  EXPECT_TRUE(fade_reached_voice(backgr_volume_after(1, 17)));
}

struct VolumeCase {
  double avg;
  double volume;
};

class VoiceVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VoiceVolume, TenOverTheAverageAndOneWhereThatHasNoValue) {
  EXPECT_DOUBLE_EQ(voice_volume(GetParam().avg), GetParam().volume);
}

INSTANTIATE_TEST_SUITE_P(Averages, VoiceVolume,
                         ::testing::Values(VolumeCase{5, 2}, VolumeCase{10, 1},
                                           VolumeCase{40, 0.25}, VolumeCase{0, 1},
                                           VolumeCase{-3, 1}, VolumeCase{NAN, 1},
                                           VolumeCase{INFINITY, 1}));

struct ProgressCase {
  double pos_ms;
  double length_ms;
  double rate;
  unsigned p;
};

class Progress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(Progress, PercentUsesRMinusOneTenth) {
  const ProgressCase c = GetParam();
  EXPECT_EQ(progress_percent(c.pos_ms, c.length_ms, c.rate), c.p);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, Progress,
    ::testing::Values(ProgressCase{0, 10000, 1, 0},
                      // At the voice's end with R = 1 the bar shows 90.
                      ProgressCase{10000, 10000, 1, 90},
                      // p rounds to 100 at 99.5 / 90 of the length: about 10.6 % later.
                      ProgressCase{10000 * 99.5 / 90 + 0.01, 10000, 1, 100},
                      ProgressCase{10000 * 99.4 / 90, 10000, 1, 99},
                      // R = 1.3: the voice lasts length / 1.3; p = 100 x pos / length x 1.2.
                      ProgressCase{5000, 10000, 1.3, 60},
                      // A sound of no length is over at once.
                      ProgressCase{0, 0, 1, 100}));

TEST(Progress, ViewPlacesKnobBarAndTime) {
  // 30 s joke at R = 1, 15 s into the voice: p = round(100 x 0.5 x 0.9) = 45.
  const ProgressView v = progress_view(15000, 30000, 1, 30, 260);
  EXPECT_EQ(v.p, 45u);
  EXPECT_DOUBLE_EQ(v.bar_scale, 0.45);
  EXPECT_DOUBLE_EQ(v.knob_x, 30 + 2 + 45 * 260 / 100.0);
  EXPECT_EQ(v.seconds, 14);  // round(30 x 0.45) = round(13.5) = 14
  EXPECT_FALSE(v.ended);
  EXPECT_TRUE(progress_view(40000, 30000, 1, 30, 260).ended);
}

TEST(ElapsedText, MinutesAndTwoDigitSeconds) {
  EXPECT_EQ(elapsed_text(0), "0:00");
  EXPECT_EQ(elapsed_text(5), "0:05");
  EXPECT_EQ(elapsed_text(59), "0:59");
  EXPECT_EQ(elapsed_text(60), "1:00");
  EXPECT_EQ(elapsed_text(125), "2:05");
}

TEST(Pause, ThreeFramesPerByteOfMp3) {
  EXPECT_DOUBLE_EQ(pause_pitch_pos(100000, 50), 150000);
  EXPECT_DOUBLE_EQ(pause_pitch_pos(100000, 0), 0);
}

struct SeekCase {
  double knob_x;
  double f;
};

class Seek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(Seek, KnobPlaceGivesTheFraction) {
  // Track x 30, width 260; a 20 s MP3 of 80,000 bytes at R = 1; a 24 s loop.
  const SeekPositions s = seek_positions(GetParam().knob_x, 30, 260, 80000, 20000, 1, 24000);
  const double f = GetParam().f;
  EXPECT_DOUBLE_EQ(s.f, f);
  EXPECT_DOUBLE_EQ(s.channel_voice_pitch_pos, 80000 * 3 * f);
  EXPECT_DOUBLE_EQ(s.channel_voice_pos, 20000 / 0.9 * f);
  EXPECT_DOUBLE_EQ(s.channel_backgr_pos, std::fmod(20000 / 0.9 * f, 24000));
  EXPECT_DOUBLE_EQ(s.bar_scale, std::round(100 * f) / 100);
}

INSTANTIATE_TEST_SUITE_P(Knob, Seek,
                         ::testing::Values(SeekCase{10, 0.01}, SeekCase{29.9, 0.01},
                                           SeekCase{30, 0}, SeekCase{160, 0.5}, SeekCase{290, 1},
                                           SeekCase{300, 0.99}));

TEST(Seek, BackgroundWrapsAroundTheLoop) {
  // 60 s MP3 at R = 1, f = 0.5: voice 33,333 ms, past the 24 s loop's end.
  const SeekPositions s = seek_positions(160, 30, 260, 1, 60000, 1, 24000);
  EXPECT_NEAR(s.channel_backgr_pos, 60000 / 0.9 * 0.5 - 24000, 1e-6);
  EXPECT_EQ(seek_positions(160, 30, 260, 1, 60000, 1, 0).channel_backgr_pos, 0);
}

}  // namespace
}  // namespace jr::audio

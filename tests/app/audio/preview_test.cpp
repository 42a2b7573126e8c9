// The preview on the simulator: the voice slider's values and label, the loop buttons, the
// start with its 850 ms fade, the preview's samples and its early end, the stop.
#include <algorithm>
#include <span>

#include "app/audio/preview_generator.h"
#include "playback_fixture.h"

namespace jr::testing {
namespace {

// Drives the preview from the panel's controls down to the rendered samples on the simulated
// device. A take fed to the simulated microphone gives both the samples and the average level that
// sets the voice volume. Play starts the loop channel first, and the voice channel joins it when
// the fade is over. The tests advance simulated time and then read app state, control texts, mixer
// channels or output, so a take must be recorded before play is tapped.
class PreviewTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    open_first_joke();
  }
  // A take of `samples` samples holding i / 8192 at i, with two loud blocks (average 30).
  void record_ramp(int samples) {
    sim().mic().set_permission(platform::MicPermission::Granted);
    tap_record();
    std::vector<float> take(static_cast<size_t>(samples));
    // Dividing by 8192, a power of two, is exact in float, so each sample keeps a distinct value
    // that can be compared for equality.
    for (int i = 0; i < samples; ++i) take[static_cast<size_t>(i)] = static_cast<float>(i) / 8192;
    const size_t half = take.size() / 2;
    // Level 20 twice averages to 30: (20 + 20) / 1 = 40, then (40 + 20) / 2 = 30. The voice volume
    // of 10 / 30 expected below rests on this.
    sim().mic().feed(std::span<const float>(take.data(), half), 20);
    sim().mic().feed(std::span<const float>(take.data() + half, take.size() - half), 20);
    tap_record();
  }
};

TEST_F(PreviewTest, TheSliderGivesItsValueLabelAndRate) {
  struct Case {
    double pointer_x, knob_x, value;
    const char* label;
  };
  // Pointers at 100 and 400 are held to the track's ends, 145 and 280. The percentage drops its
  // fraction: 0.51 is 0.01 / 0.15 = 6.67 % of the range and reads 6.
  const Case cases[] = {{145, 145, 0.5, "Voice 0% thin"},    {154, 154, 0.51, "Voice 6% thin"},
                        {163, 163, 0.52, "Voice 13% thin"},  {252, 252, 0.62, "Voice 80% thin"},
                        {279, 279, 0.65, "Voice 100% thin"}, {280, 280, 0.65, "Voice 100% thin"},
                        {400, 280, 0.65, "Voice 100% thin"}, {100, 145, 0.5, "Voice 0% thin"}};
  open_panel();
  // The press is not released until after the loop, so every case is a move within one drag.
  press("button_slider_square");
  EXPECT_FALSE(visible("button_slider"));
  EXPECT_TRUE(visible("button_slider_click"));
  EXPECT_EQ(app().flag_vertical_stop, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer_x);
    // The pointer's y of 900 is far from the knob, which must stay at y 300: only x counts.
    touch_move(c.pointer_x, 900);
    EXPECT_EQ(ctl("button_slider_click").x, c.knob_x);
    EXPECT_EQ(ctl("button_slider_click").y, 300);
    EXPECT_EQ(ctl("button_slider").x, c.knob_x);
    EXPECT_EQ(ctl("button_slider_square").x, c.knob_x - 15);
    EXPECT_DOUBLE_EQ(app().slider_value, c.value);
    EXPECT_DOUBLE_EQ(app().playbackRate, c.value);
    EXPECT_EQ(text("text_potriveste_vocea"), c.label);
    EXPECT_EQ(ctl("text_potriveste_vocea").font_size, 12);
  }
  touch_move(190, 900);
  touch_up(190, 900);
  EXPECT_TRUE(visible("button_slider"));
  EXPECT_FALSE(visible("button_slider_click"));
  EXPECT_EQ(app().flag_vertical_stop, 1);
  EXPECT_EQ(ctl("text_potriveste_vocea").font_size, 11);
  EXPECT_EQ(text("text_potriveste_vocea"), "Voice 33% thin");
  EXPECT_DOUBLE_EQ(app().playbackRate, 0.55);
  EXPECT_FALSE(app().drag_move);
}

TEST_F(PreviewTest, ANoteButtonWithoutAPreviewChoosesTheLoopOnly) {
  open_panel();
  tap("button_nota_3");
  EXPECT_EQ(ctl("button_nota_click").x, ctl("button_backgr_nota_3").x);
  EXPECT_EQ(text("text_nota_click"), "3");
  EXPECT_EQ(ctl("text_nota_click").x, ctl("button_backgr_nota_3").x + 4);
  EXPECT_EQ(app().sound_backgr_live, app().backgr3);
  EXPECT_EQ(sim().mixer().active_channels(), 0);
  tap("button_nota_1");
  EXPECT_EQ(text("text_nota_click"), "1");
  EXPECT_EQ(app().sound_backgr_live, app().backgr1);
}

TEST_F(PreviewTest, StartFadesTheLoopAndStartsTheVoiceAt850Ms) {
  record_ramp(44100);
  tap_play_live();
  EXPECT_EQ(app().flag_play_live, 0);
  EXPECT_EQ(text("text_button_play_live"), "Stop");
  EXPECT_EQ(
      text("info"),
      "You can adjust your voice or choose the musical background while you listen the joke.");
  // Keep the first loop's channel, because choosing another loop replaces app().channel_backgr.
  const auto bg = app().channel_backgr;
  ASSERT_TRUE(sim().mixer().playing(bg));
  EXPECT_EQ(sim().mixer().transform(bg).volume, 1);
  // The fade's 17 ticks of 50 ms make 850 ms, so one millisecond earlier there must be no voice
  // channel.
  advance(849);
  EXPECT_EQ(app().channel_voice, 0u);
  advance(1);
  ASSERT_NE(app().channel_voice, 0u);
  EXPECT_TRUE(sim().mixer().playing(app().channel_voice));
  EXPECT_DOUBLE_EQ(sim().mixer().transform(app().channel_voice).volume, 10.0 / 30);
  EXPECT_NEAR(sim().mixer().transform(bg).volume, 0.15, 1e-9);

  // Another loop while it plays: the loop starts again from its beginning at the low volume.
  tap("button_nota_2");
  EXPECT_EQ(app().sound_backgr_live, app().backgr2);
  EXPECT_FALSE(sim().mixer().playing(bg));
  ASSERT_TRUE(sim().mixer().playing(app().channel_backgr));
  EXPECT_NEAR(sim().mixer().transform(app().channel_backgr).volume, 0.15, 1e-9);

  tap_play_live();  // stop
  EXPECT_EQ(app().flag_play_live, 1);
  EXPECT_EQ(text("text_button_play_live"), "Play");
  EXPECT_EQ(text("info"), "");
  EXPECT_EQ(sim().mixer().active_channels(), 0);
  // Stopping also clears the three stored positions.
  EXPECT_EQ(app().channel_voice_pos, 0);
  EXPECT_EQ(app().channel_voice_pitch_pos, 0);
  EXPECT_EQ(app().channel_backgr_pos, 0);
}

TEST_F(PreviewTest, AStopDuringTheFadeStartsNoVoice) {
  record_ramp(44100);
  tap_play_live();
  advance(400);
  tap_play_live();
  // This passes the 850 ms mark, at 1,400 ms from the start, where a fade still running would have
  // started the voice.
  advance(1000);
  EXPECT_EQ(app().channel_voice, 0u);
  EXPECT_EQ(sim().mixer().active_channels(), 0);
}

TEST_F(PreviewTest, TheTakePlaysThroughTheGeneratorAndEndsEarly) {
  record_ramp(4095);
  // Silent loops leave the voice alone in the output, so its samples can be compared exactly.
  use_flat_loops(30, 0.0f);
  sim().audio().keep_seconds(2);
  tap_play_live();
  const double t0 = sim().now();
  advance(850);
  const int64_t voice_first = frame_at(t0 + 850);
  advance(300);
  // The 4,095-sample take at r = 0.5: every sample twice, two floats short of a full block.
  std::vector<float> expected(audio::PREVIEW_BLOCK_FLOATS);
  double pos = 0;
  const auto take = app().recordedBytes.samples();
  // The rate 0.5 matches the slider, which this test leaves untouched.
  ASSERT_EQ(audio::preview_block(take, 0.5, pos, expected), 8190);
  const std::vector<float> out = output_from(voice_first);
  ASSERT_GT(out.size(), 8190u + 200);
  const float vv = static_cast<float>(10.0 / 30);
  for (size_t k = 0; k < 8190; ++k) {
    // The largest value is 4094 / 8192 / 3, about 0.17, so the clamp changes nothing here.
    ASSERT_EQ(out[k], std::clamp(vv * expected[k], -1.0f, 1.0f)) << k;
  }
  for (size_t k = 8190; k < 8190 + 200; ++k) ASSERT_EQ(out[k], 0.0f) << k;
  // The voice output has ended; the loop plays on and the button still offers Stop.
  EXPECT_FALSE(sim().mixer().playing(app().channel_voice));
  EXPECT_TRUE(sim().mixer().playing(app().channel_backgr));
  EXPECT_EQ(text("text_button_play_live"), "Stop");
}

TEST_F(PreviewTest, ClosingThePanelStopsThePreview) {
  record_ramp(44100);
  tap_play_live();
  // At 1,000 ms both voice and loop are running, so closing has two channels to stop.
  advance(1000);
  tap("button_movedown");
  EXPECT_EQ(app().flag_footer, 0);
  EXPECT_EQ(app().flag_play_live, 1);
  EXPECT_EQ(text("text_button_play_live"), "Play");
  EXPECT_EQ(sim().mixer().active_channels(), 0);
}

TEST_F(PreviewTest, ANewTakeEndsAPreview) {
  record_ramp(44100);
  tap_play_live();
  advance(300);
  tap_record();
  EXPECT_EQ(app().flag_play_live, 1);
  EXPECT_FALSE(visible("button_play_live"));
  // Recording began 300 ms into the fade; this wait runs past the moment the voice was due.
  advance(1000);
  EXPECT_EQ(app().channel_voice, 0u);
  EXPECT_EQ(sim().mixer().active_channels(), 0);
}

}  // namespace
}  // namespace jr::testing

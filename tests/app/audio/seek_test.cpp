// Seeking in a joke on the simulator: the knob dragged left of, along and right of the track
// sets the three positions and the bar; the release resumes from there without a report.
#include "app/audio/voice_position.h"
#include "playback_fixture.h"

namespace jr::testing {
namespace {

class SeekTest : public PlaybackTest {
 protected:
  // Joke 1 (rate 1) playing for half a second.
  void play_a_while() {
    open_first_joke("1", "40");
    tap_play();
    deliver(joke_mp3(3));
    advance(850 + 500);
  }
};

TEST_F(SeekTest, DraggingLeftOfAlongAndRightOfTheTrack) {
  play_a_while();
  press("hitbar");
  EXPECT_EQ(sim().mixer().active_channels(), 0);
  EXPECT_EQ(app().progress_frame, 0u);
  EXPECT_EQ(app().flag_vertical_stop, 0);
  EXPECT_EQ(app().flag_play_call_php, 1);
  EXPECT_EQ(app().flag_footer, 1);
  EXPECT_EQ(ctl("player_actual").width, 15);
  EXPECT_EQ(ctl("player_actual").height, 15);

  const double L = app().sound_voice_pitched->length_ms();
  const double loop = app().sound_backgr->length_ms();
  struct Case {
    double pointer_x;
    double knob_x;  // held within x 30 .. 290
    double f;       // the track runs from x 33 to 287
  };
  const Case cases[] = {{10, 30, 0.01},  {32, 32, 0.01},   {33, 33, 0},     {160, 160, 0.5},
                        {287, 287, 1.0}, {288, 288, 0.99}, {400, 290, 0.99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer_x);
    touch_move(c.pointer_x, 500);
    EXPECT_EQ(ctl("player_actual").x, c.knob_x);
    EXPECT_EQ(ctl("player_actual").y, 342);
    const double f = c.f;
    EXPECT_DOUBLE_EQ(app().channel_voice_pos, L / 0.9 * f);
    EXPECT_DOUBLE_EQ(app().channel_backgr_pos, std::fmod(L / 0.9 * f, loop));
    EXPECT_DOUBLE_EQ(app().channel_voice_pitch_pos,
                     audio::source_frame_for_output(L / 0.9 * f * 44.1, 1));
    EXPECT_DOUBLE_EQ(ctl("progressBar").scale_x, std::round(100 * f) / 100);
    EXPECT_EQ(sim().mixer().active_channels(), 0);
  }

  const size_t sent = commands_sent().size();
  touch_move(160, 500);
  touch_up(160, 500);
  EXPECT_EQ(commands_sent().size(), sent);  // the end of a seek reports no play
  EXPECT_EQ(app().flag_play_call_php, 0);
  EXPECT_EQ(app().flag_footer, 0);
  EXPECT_EQ(app().flag_vertical_stop, 1);
  EXPECT_EQ(ctl("player_actual").width, 8);
  EXPECT_EQ(ctl("player_actual").height, 8);
  EXPECT_FALSE(app().drag_move);
  EXPECT_FALSE(app().drag_up);
  ASSERT_TRUE(sim().mixer().playing(app().channel_voice));
  EXPECT_TRUE(visible("button_pause"));
  const double from = L / 0.9 * (160.0 - 33) / 254;
  advance(300);
  EXPECT_NEAR(app().voice_play_position(), from + 300, 11);
  EXPECT_NEAR(ctl("progressBar").scale_x, std::round(100 * (from + 300) / L * 0.9) / 100, 0.011);
  // Later pointer moves drag nothing.
  touch_move(40, 500);
  EXPECT_NE(ctl("player_actual").x, 40);
}

TEST_F(SeekTest, RightOfTheTrackTheRestIsTheQuietTailAndTheJokeEnds) {
  play_a_while();
  press("hitbar");
  touch_move(300, 500);
  touch_up(300, 500);
  // 0.99 of L / 0.9: p = 99, and the voice position is past the MP3's last frame.
  EXPECT_GT(app().channel_voice_pitch_pos, app().sound_voice_pitched->frames());
  EXPECT_TRUE(visible("button_pause"));
  advance(100);
  EXPECT_TRUE(visible("button_play"));
  EXPECT_EQ(text("info"), "Funny? Share and make your friends laugh!");
}

TEST_F(SeekTest, ASeekDuringTheFadeStartsOneVoice) {
  open_first_joke("1", "40");
  tap_play();
  deliver(joke_mp3(3));
  advance(300);
  press("hitbar");
  touch_move(100, 500);
  touch_up(100, 500);
  const auto voice = app().channel_voice;
  EXPECT_TRUE(sim().mixer().playing(voice));
  advance(1000);
  EXPECT_EQ(app().channel_voice, voice);
  EXPECT_EQ(sim().mixer().active_channels(), 2);  // one voice, one loop
}

TEST_F(SeekTest, TheSeekStartIsOnlyThereWhileTheMp3IsLoaded) {
  open_first_joke();
  tap("hitbar");
  EXPECT_EQ(app().flag_footer, 0);
  tap_play();
  tap("hitbar");  // still downloading
  EXPECT_EQ(app().flag_play_call_php, 0);
  deliver(joke_mp3(3));
  swipe_left();  // a new joke: detached again
  wait_until_touchable("hitbar");
  press("hitbar");
  EXPECT_EQ(app().flag_play_call_php, 0);
  EXPECT_FALSE(app().drag_move);
}

TEST_F(SeekTest, AQuickFlickOfTheKnobIsASeekAndNoSwipe) {
  play_a_while();
  const int joke = app().banc_temp_id;
  // 120 px along the track in 200 ms: a swipe's stroke, but it started on the knob.
  drag("hitbar", 120, 0, 200);
  EXPECT_EQ(app().banc_temp_id, joke) << "the flick left the joke";
  EXPECT_FALSE(app().drag_move);
  EXPECT_EQ(app().flag_vertical_stop, 1);
  advance(100);
  EXPECT_TRUE(sim().mixer().playing(app().channel_voice)) << "the flick stopped the sound";
  EXPECT_TRUE(visible("button_pause"));
}

}  // namespace
}  // namespace jr::testing

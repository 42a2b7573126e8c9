// Joke playback on the simulator: the report and listen count of a play, the download with its
// progress and failures, the fade before the voice, the voice's samples through the mixer at
// the joke's rate over its loop, the end of a joke and the replay, pause and resume, the loop
// end, the voice volume, the pressed images.
#include <algorithm>
#include <cmath>
#include <span>

#include "app/audio/pitch_shifter.h"
#include "app/audio/voice_position.h"
#include "platform/worker.h"
#include "playback_fixture.h"

namespace jr::testing {
namespace {

TEST_F(PlaybackTest, TheFourShippedLoopsAreLoadedAtStartUp) {
  make_app();
  const std::shared_ptr<const platform::DecodedSound> loops[] = {app().backgr1, app().backgr2,
                                                                 app().backgr3, app().backgr4};
  for (const auto& loop : loops) {
    ASSERT_TRUE(loop);
    EXPECT_GT(loop->length_ms(), 20000);  // the loop end restarts at 20 s
  }
  EXPECT_EQ(app().sound_backgr, app().backgr1);
  EXPECT_EQ(app().sound_backgr_live, app().backgr1);
}

TEST_F(PlaybackTest, PlayReportsCountsTheFirstListenAndDownloadsWithProgress) {
  open_first_joke();
  tap_play();
  EXPECT_EQ(commands_sent().back(), "click_play|101|" + text("text_input_title"));
  EXPECT_NE(stored("played").find("|101|"), std::string::npos);
  EXPECT_EQ(text("text_ascultari"), "Listened 11 times");
  EXPECT_EQ(app().jokes.banc_ascultari_list[1], "11");
  EXPECT_EQ(mp3_request().url, app().mainDomain + "data/101.mp3");
  EXPECT_EQ(app().flag_sound_loading, 1);
  EXPECT_TRUE(visible("button_pause"));
  EXPECT_FALSE(visible("button_play"));
  for (const char* n : {"player_track", "player_actual", "hitbar"}) EXPECT_TRUE(visible(n)) << n;

  const auto id = mp3_request().id;
  sim().http().progress(id, 500, 1000);
  EXPECT_EQ(text("info"), "Loading joke: 50%");
  sim().http().progress(id, 1, 3);
  EXPECT_EQ(text("info"), "Loading joke: 34%");
  // Nothing plays before the download is complete.
  EXPECT_EQ(sim().mixer().active_channels(), 0);
}

TEST_F(PlaybackTest, TheLoopFadesAndTheVoiceStartsAt850Ms) {
  open_first_joke("1", "40");
  tap_play();
  deliver(joke_mp3(3));
  EXPECT_EQ(text("info"), "");
  EXPECT_EQ(app().loaded, 1);
  const auto bg = app().channel_backgr;
  ASSERT_TRUE(sim().mixer().playing(bg));
  EXPECT_EQ(sim().mixer().transform(bg).volume, 1);
  // Pausing during the fade does nothing either.
  advance(400);
  tap_pause();
  EXPECT_TRUE(visible("button_pause"));
  EXPECT_TRUE(sim().mixer().playing(bg));

  advance(449);
  EXPECT_EQ(app().channel_voice, 0u);
  EXPECT_EQ(app().flag_sound_loading, 1);
  EXPECT_NEAR(sim().mixer().transform(bg).volume, 0.2, 1e-9);  // 16 ticks
  advance(1);
  ASSERT_NE(app().channel_voice, 0u);
  EXPECT_TRUE(sim().mixer().playing(app().channel_voice));
  EXPECT_EQ(app().flag_sound_loading, 0);
  EXPECT_EQ(sim().mixer().transform(app().channel_voice).volume, 0.25);  // 10 / 40
  EXPECT_LT(sim().mixer().transform(bg).volume, 0.15);
  EXPECT_NEAR(sim().mixer().transform(bg).volume, 0.15, 1e-9);
  // No more fade ticks lower it.
  advance(1000);
  EXPECT_NEAR(sim().mixer().transform(bg).volume, 0.15, 1e-9);
}

TEST_F(PlaybackTest, APublishedJokePlaysAtItsRateOverItsLoopWithTheShiftersSamples) {
  open_first_joke("1.3", "40");
  ASSERT_TRUE(app().sound_backgr) << "the shipped loop is loaded";
  sim().audio().keep_seconds(3);
  tap_play();
  const double t0 = sim().now();
  deliver(joke_mp3(3));
  advance(850);
  advance(500);
  // A sound started between two service points is heard from the next one; the voice,
  // started by the fade's tick at a service point, from that point.
  const int64_t bg_first = frame_at(t0 + 10);
  const int64_t voice_first = frame_at(t0 + 850);
  const std::vector<float> out = output_from(voice_first);
  ASSERT_GT(out.size(), 2u * 20000);

  // The same blocks made directly by the pure shifter from the same MP3.
  const std::vector<float> voice = shifter_voice(joke_mp3(3), 1.3, 3);
  // Each block asked for moves the extraction start on by need = ceil(8192 x 1.3) + 2.
  EXPECT_EQ(std::fmod(app().channel_voice_pitch_pos, 10652.0), 0);

  // The mixer adds the loop at the faded volume, then the voice at 10 / A, and clips.
  const std::vector<float> loop = all_frames(*app().sound_backgr);
  const float bgv = static_cast<float>(app().transform_backgr.volume);
  const float vv = static_cast<float>(0.25);
  size_t mismatches = 0, first_bad = 0;
  bool voice_heard = false;
  for (size_t k = 0; k < out.size(); ++k) {
    const size_t loop_at = static_cast<size_t>(voice_first - bg_first) * 2 + k;
    float e = 0.0f;
    e += bgv * loop[loop_at];
    e += vv * voice[k];
    e = std::clamp(e, -1.0f, 1.0f);
    if (out[k] != e && mismatches++ == 0) first_bad = k;
    voice_heard = voice_heard || std::fabs(voice[k]) > 0.1f;
  }
  EXPECT_EQ(mismatches, 0u) << "first at float " << first_bad;
  EXPECT_TRUE(voice_heard);
}

// With a worker (the desktop) the joke is opened there and its window filled ahead of the voice
// by jobs. The voice is the shifter's blocks from the whole decoding all the same (the loop is
// silent here, so the output is the voice alone).
TEST_F(PlaybackTest, WithAWorkerTheJokeOpensThereAndPlaysTheSameVoice) {
  platform::InlineWorker worker;
  sim().platform().work = &worker;
  open_first_joke("1", "40");
  use_flat_loops(30, 0.0f);
  sim().audio().keep_seconds(3);
  tap_play();
  const double t0 = sim().now();
  deliver(joke_mp3(3));
  EXPECT_EQ(app().loaded, 0) << "opened on the worker, not in the download's completion";
  ASSERT_EQ(worker.pending(), 1);
  worker.drain();
  EXPECT_EQ(app().loaded, 1);
  int top_ups = 0;
  for (int ms = 0; ms < 1350; ms += 50) {
    advance(50);
    top_ups += worker.pending();
    worker.drain();
  }
  EXPECT_GT(top_ups, 0) << "the window is filled by jobs on the worker";
  const std::vector<float> out = output_from(frame_at(t0 + 850));
  ASSERT_GT(out.size(), 2u * 20000);

  const std::vector<float> voice = shifter_voice(joke_mp3(3), 1, 3);
  size_t mismatches = 0;
  bool voice_heard = false;
  for (size_t k = 0; k < out.size(); ++k) {
    mismatches += out[k] != 0.25f * voice[k];
    voice_heard = voice_heard || std::fabs(voice[k]) > 0.1f;
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_TRUE(voice_heard);
}

TEST_F(PlaybackTest, PauseWhileDownloadingDoesNothing) {
  open_first_joke();
  tap_play();
  tap_pause();
  EXPECT_TRUE(visible("button_pause"));
  EXPECT_FALSE(visible("button_play"));
  EXPECT_EQ(app().flag_sound_loading, 1);
  EXPECT_TRUE(mp3_request().pending());
}

struct LoadFailure {
  const char* name;
  std::string body;
  int status;
};

TEST_F(PlaybackTest, ADownloadThatIsNoMp3IsALoadFailure) {
  const LoadFailure cases[] = {
      {"html page", "<html><body>Not here</body></html>", 200},
      {"empty", "", 200},
      {"cut mp3", std::string(joke_mp3(3).begin(), joke_mp3(3).begin() + 300), 200},
      {"not found", "gone", 404},
  };
  open_first_joke();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    swipe_left();  // a fresh joke each time
    advance(2000);
    tap_play();
    sim().http().reply(mp3_request().id, c.body, c.status);
    EXPECT_EQ(text("info"), "Oops! There was an error while loading the joke..");
    EXPECT_EQ(app().flag_sound_loading, 1);
    EXPECT_EQ(app().loaded, 0);
    EXPECT_EQ(sim().mixer().active_channels(), 0);
    advance(1000);
    EXPECT_EQ(app().channel_voice, 0u);
    tap_pause();
    EXPECT_TRUE(visible("button_pause"));
    swipe_right();
    advance(2000);
  }
}

TEST_F(PlaybackTest, TheJokeEndsAfterItsVoiceAndReplaysWithoutANewDownload) {
  open_first_joke("1", "40");
  tap_play();
  deliver(joke_mp3(2));
  advance(850);
  const double length = app().sound_voice_pitched->length_ms();
  EXPECT_NEAR(length, 2000, 1);
  // p = round(100 x pos / L x 0.9) reaches 100 at 99.5 / 90 of the length.
  advance(length * 99.5 / 90 - 40);
  EXPECT_TRUE(visible("button_pause"));
  EXPECT_GE(ctl("progressBar").scale_x, 0.97);
  EXPECT_EQ(text("text_counter"), "0:02");
  advance(100);  // the progress runs once per display frame on the heard position
  EXPECT_TRUE(visible("button_play"));
  for (const char* n : {"button_pause", "button_pause_mouseover", "button_play_mouseover"})
    EXPECT_FALSE(visible(n)) << n;
  for (const char* n :
       {"button_vote_minus", "button_vote_plus", "text_vote_minus", "text_vote_plus"})
    EXPECT_TRUE(visible(n)) << n;
  EXPECT_EQ(text("info"), "Funny? Share and make your friends laugh!");
  EXPECT_EQ(sim().mixer().active_channels(), 0);
  EXPECT_EQ(app().channel_voice_pos, 0);
  EXPECT_EQ(app().channel_voice_pitch_pos, 0);
  EXPECT_EQ(app().channel_backgr_pos, 0);
  EXPECT_EQ(ctl("player_actual").x, ctl("player_track").x);
  EXPECT_EQ(ctl("progressBar").scale_x, 0);
  EXPECT_EQ(app().loaded, 1);
  EXPECT_EQ(app().progress_frame, 0u);

  const size_t sent = commands_sent().size();
  tap_play();
  EXPECT_EQ(mp3_requests_sent(), 1);
  EXPECT_EQ(commands_sent().size(), sent + 1);
  EXPECT_EQ(commands_sent().back(), "click_play|101|" + text("text_input_title"));
  EXPECT_EQ(text("text_ascultari"), "Listened 11 times");  // heard already: not counted again
  // No fade on a replay: the voice starts at once, the loop low under it.
  EXPECT_TRUE(sim().mixer().playing(app().channel_voice));
  EXPECT_EQ(sim().mixer().transform(app().channel_backgr).volume, 0.1);
  advance(500);
  EXPECT_NEAR(app().voice_play_position(), 500, 11);
  EXPECT_TRUE(visible("button_pause"));
}

TEST_F(PlaybackTest, AJokeVotedAlreadyEndsWithoutTheVoteControls) {
  open_first_joke("1.3", "40");
  store().set("voted", std::string("|101|"));
  tap_play();
  deliver(joke_mp3(2));
  advance(850 + 2000);  // at 1.3 the end comes at 99.5 / 120 of the length
  EXPECT_EQ(text("info"), "Funny? Share and make your friends laugh!");
  for (const char* n :
       {"button_vote_minus", "button_vote_plus", "text_vote_minus", "text_vote_plus"})
    EXPECT_FALSE(visible(n)) << n;
}

TEST_F(PlaybackTest, PauseKeepsThePositionsAndPlayResumesFromThem) {
  open_first_joke("1.3", "40");
  tap_play();
  deliver(joke_mp3(3));
  advance(850);
  advance(1000);
  const double pos = app().voice_play_position();
  const double heard = sim().mixer().position_ms(app().channel_voice) * 44.1;
  tap_pause();
  EXPECT_TRUE(visible("button_play"));
  EXPECT_FALSE(visible("button_pause"));
  EXPECT_EQ(sim().mixer().active_channels(), 0);
  EXPECT_DOUBLE_EQ(app().channel_voice_pos, pos);
  // The loop, started between two output points, is heard from the next (10 ms later).
  EXPECT_NEAR(app().channel_backgr_pos, 1840, 11);
  // The voice goes on at the MP3 frame under the last frame heard.
  EXPECT_NEAR(app().channel_voice_pitch_pos, audio::source_frame_for_output(heard, 1.3), 1.0);
  // The progress stays where it was while nothing plays.
  advance(20);
  const double bar = ctl("progressBar").scale_x;
  const std::string counter = text("text_counter");
  advance(500);
  EXPECT_EQ(ctl("progressBar").scale_x, bar);
  EXPECT_EQ(text("text_counter"), counter);

  tap_play();
  EXPECT_EQ(mp3_requests_sent(), 1);
  EXPECT_TRUE(sim().mixer().playing(app().channel_voice));
  EXPECT_TRUE(sim().mixer().playing(app().channel_backgr));
  EXPECT_EQ(sim().mixer().transform(app().channel_backgr).volume, 0.1);
  advance(200);
  EXPECT_NEAR(app().voice_play_position(), pos + 200, 11);
  EXPECT_NEAR(sim().mixer().position_ms(app().channel_backgr), app().channel_backgr_pos + 190, 11);
}

TEST_F(PlaybackTest, TheLoopEndRestartsItOnceFrom20Seconds) {
  open_first_joke("1", "40");
  use_flat_loops(20.5, 0.125f);
  tap_play();
  deliver(joke_mp3(25));
  const auto first = app().channel_backgr;
  advance(20400);
  EXPECT_EQ(app().channel_backgr, first);
  advance(200);
  const auto again = app().channel_backgr;
  ASSERT_NE(again, first);
  EXPECT_TRUE(sim().mixer().playing(again));
  EXPECT_EQ(sim().mixer().transform(again).volume, 0.1);
  // Ended at 20.51 s (heard from 10 ms after the start), restarted and heard from 20.52 s.
  EXPECT_NEAR(sim().mixer().position_ms(again), 20000 + 80, 11);
  // The second pass has no loop-end handler: after its 0.5 s the loop is silent for good.
  advance(1000);
  EXPECT_EQ(app().channel_backgr, again);
  EXPECT_FALSE(sim().mixer().playing(again));
  EXPECT_EQ(sim().mixer().active_channels(), 1);  // the voice alone
}

TEST_F(PlaybackTest, TheVoiceVolumeIsTenOverTheAverageAndOneWithoutOne) {
  struct Case {
    const char* activity;
    double volume;
  };
  const Case cases[] = {{"40", 0.25}, {"5", 2}, {"0", 1}, {"", 1}, {"abc", 1}, {"-20", 1}};
  auto list = jokes(6);
  for (size_t i = 0; i < 6; ++i) list[i].activity = cases[i].activity;
  open_joke("EN", list, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.activity);
    tap_play();
    EXPECT_DOUBLE_EQ(app().transform_voice.volume, c.volume);
    EXPECT_TRUE(std::isfinite(app().transform_voice.volume));
    swipe_left();
    advance(2000);
  }
}

TEST_F(PlaybackTest, PressedImagesFollowTheFinger) {
  open_first_joke();
  press("button_play");
  EXPECT_TRUE(visible("button_play_mouseover"));
  EXPECT_FALSE(visible("button_play"));
  slide_off("button_play_mouseover");
  EXPECT_TRUE(visible("button_play"));
  EXPECT_FALSE(visible("button_play_mouseover"));
  EXPECT_EQ(mp3_requests_sent(), 0);

  tap_play();
  deliver(joke_mp3(3));
  advance(900);
  press("button_pause");
  EXPECT_TRUE(visible("button_pause_mouseover"));
  EXPECT_FALSE(visible("button_pause"));
  slide_off("button_pause_mouseover");
  EXPECT_TRUE(visible("button_pause"));
  // Released after a pause: the play button has taken the place.
  tap_pause();
  EXPECT_FALSE(visible("button_pause"));
  EXPECT_FALSE(visible("button_pause_mouseover"));
  EXPECT_TRUE(visible("button_play"));
}

TEST_F(PlaybackTest, MovingOnDuringTheFadeLeavesNoVoiceForTheNextJoke) {
  open_first_joke();
  tap_play();
  deliver(joke_mp3(3));
  advance(400);
  swipe_left();
  wait_until_touchable("button_play");
  tap_play();  // the next joke's download is still on its way
  advance(600);
  EXPECT_EQ(app().channel_voice, 0u);
  EXPECT_EQ(sim().mixer().active_channels(), 0);
  EXPECT_EQ(app().flag_sound_loading, 1);
}

}  // namespace
}  // namespace jr::testing

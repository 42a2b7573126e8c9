// Recording on the simulator: the permission, the start of a take and its screen, the timer
// text, the level bar, the loudness measure deciding whether a take is kept.
#include <algorithm>

#include "playback_fixture.h"

namespace jr::testing {
namespace {

using platform::MicPermission;
using Answer = sim::SimMicrophone::Answer;

// Each test begins with the first joke open, because tapping record, playing and swiping all act
// on a joke's screen and its panel. The two helpers cover what the tests share: looking through
// the commands already sent, and pushing a block of samples with a chosen level into the simulated
// microphone.
class RecordingTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    open_first_joke();
  }
  // Matches the whole string anywhere in the history, so it suits commands without arguments; one
  // such as "click_play|0|" must be given in full. The list is held in a local so that begin and
  // end belong to one container.
  bool sent(const std::string& command) {
    const auto c = commands_sent();
    return std::find(c.begin(), c.end(), command) != c.end();
  }
  // The level is handed over apart from the samples, so a test sets the loudness without shaping
  // the sound: the samples are 0.1 whatever the level.
  void feed(double level, int samples = 441) {
    sim().mic().feed(std::vector<float>(static_cast<size_t>(samples), 0.1f), level);
  }
};

// The count of requests going from 1 to 2 shows that a refusal is not remembered. Each press gets
// ten milliseconds for the answer to arrive before the state is read.
TEST_F(RecordingTest, ARefusedPermissionDoesNothingAndTheNextPressAsksAgain) {
  sim().mic().set_answer(Answer::Deny);
  tap_record();
  advance(10);
  EXPECT_EQ(sim().mic().permission_requests(), 1);
  EXPECT_FALSE(app().nowRecording);
  EXPECT_FALSE(sim().mic().capturing());
  EXPECT_FALSE(sent("click_start_rec"));
  EXPECT_EQ(app().flag_footer, 1);  // the panel the person opened stays as it was
  tap_record();
  advance(10);
  EXPECT_EQ(sim().mic().permission_requests(), 2);
  EXPECT_FALSE(app().nowRecording);
}

TEST_F(RecordingTest, WithoutAMicrophoneNothingHappens) {
  sim().mic().set_available(false);
  tap_record();
  advance(10);
  // Zero requests means the missing microphone is noticed before permission is asked for, unlike
  // the refusal above, which costs one request.
  EXPECT_EQ(sim().mic().permission_requests(), 0);
  EXPECT_FALSE(app().nowRecording);
  EXPECT_FALSE(sent("click_start_rec"));
}

TEST_F(RecordingTest, AGrantedPermissionStartsTheTake) {
  // Ask leaves the request open, so the take must not run after the tap alone. It starts from the
  // answer itself, without a second press.
  sim().mic().set_answer(Answer::Ask);
  tap_record();
  EXPECT_FALSE(app().nowRecording);
  sim().mic().answer_permission(true);
  EXPECT_TRUE(app().nowRecording);
  EXPECT_TRUE(sim().mic().capturing());
}

TEST_F(RecordingTest, TheStartOfATakeSetsUpTheScreenAndTheMicrophone) {
  tap_play();  // a joke on its way: the take stops it
  // Noted before the take starts, so that the Cancelled state checked further down belongs to this
  // very download.
  const auto download = mp3_request().id;
  // With the permission already granted the take starts within the tap, which is why the checks
  // follow without any advance of the clock.
  sim().mic().set_permission(MicPermission::Granted);
  tap_record();
  EXPECT_TRUE(sent("click_start_rec"));
  EXPECT_TRUE(app().nowRecording);
  EXPECT_EQ(app().flag_footer, 1);  // the panel stays open
  EXPECT_EQ(sim().mic().gain(), 50);
  EXPECT_EQ(sim().mic().silence_level(), 0);
  EXPECT_TRUE(sim().mic().loopback());
  EXPECT_TRUE(sim().mic().capturing());
  for (const char* n : {"button_record", "text_button_record", "button_record_click"})
    EXPECT_EQ(ctl(n).x, 129) << n;
  const auto& cover = ctl("grey_cover");
  EXPECT_TRUE(cover.visible);
  EXPECT_EQ(cover.y, -16);
  EXPECT_TRUE(cover.has_tint);
  EXPECT_EQ(cover.tint, 0x000000u);
  EXPECT_EQ(cover.alpha, 0.6);
  // White on Android, then the tap that comes with the release closes the menu, which puts
  // the panel's red back.
  EXPECT_EQ(ctl("info").text_color, 0xFF0000u);
  EXPECT_FALSE(visible("button_movedown"));
  EXPECT_EQ(sim().http().request(download).state, sim::RequestState::Cancelled);
  EXPECT_EQ(app().flag_sound_loading, 0);
  EXPECT_EQ(text("info"), "Wait a second...");
  EXPECT_TRUE(visible("sound_monitor"));
  EXPECT_FALSE(visible("button_play_live"));
  EXPECT_FALSE(visible("text_button_play_live"));
  EXPECT_EQ(text("text_button_play_live"), "Play");
  EXPECT_EQ(app().flag_play_live, 1);
  EXPECT_EQ(app().flag_vertical_stop, 0);
  // Already 1 when the take starts. A take judged too quiet sets it back to 0 at the stop, a loud
  // one leaves it at 1.
  EXPECT_EQ(app().banc_recorded, 1);
  EXPECT_EQ(text("text_button_record"), "Stop");
  EXPECT_EQ(app().flag_skip, 1);
  // Count and average start from zero, or the levels of an earlier take would weigh on the verdict
  // over this one.
  EXPECT_EQ(app().activity_counter, 0);
  EXPECT_EQ(app().activity_avg, 0);
  // The panel's opening moves end without whitening the screen over the take.
  advance(1000);
  EXPECT_EQ(ctl("grey_cover").y, -16);
}

TEST_F(RecordingTest, TheTimerTextCountsMinutesAndSeconds) {
  struct Case {
    double at_ms;
    const char* text;
  };
  // Seconds are cut, not rounded: 59999 ms still reads 0:59 and 60000 ms turns to 1:00.
  const Case cases[] = {
      {0, "Recording... 0:00 (max 3 minutes)"},      {5000, "Recording... 0:05 (max 3 minutes)"},
      {59000, "Recording... 0:59 (max 3 minutes)"},  {59999, "Recording... 0:59 (max 3 minutes)"},
      {60000, "Recording... 1:00 (max 3 minutes)"},  {61000, "Recording... 1:01 (max 3 minutes)"},
      {119000, "Recording... 1:59 (max 3 minutes)"}, {120000, "Recording... 2:00 (max 3 minutes)"}};
  sim().mic().set_permission(MicPermission::Granted);
  tap_record();
  const double t0 = sim().now();
  for (const auto& c : cases) {
    // Case times count from the start of the take, so the clock moves by what is left to reach
    // them: from 5000 to 59000 it advances 54000 ms.
    advance(t0 + c.at_ms - sim().now());
    // A block is fed at each case's time before the text is read, so the check does not depend on
    // the timer text changing without sound coming in.
    feed(20);
    EXPECT_EQ(text("info"), c.text) << c.at_ms;
  }
}

TEST_F(RecordingTest, TheLevelBarFollowsTheMicrophoneLevel) {
  sim().mic().set_permission(MicPermission::Granted);
  tap_record();
  // Level 30 is the bar's natural width. 15 gives a scale of 0.5 and 45 gives 1.5, so the bar is
  // not capped, and the 0 after 30 shows that it falls as well as rises.
  for (double level : {15.0, 30.0, 0.0, 45.0}) {
    feed(level);
    EXPECT_DOUBLE_EQ(ctl("sound_monitor").scale_x, level / 30) << level;
  }
}

TEST_F(RecordingTest, AQuietTakeIsRejectedButKept) {
  record_take({2, 3, 3, 1});
  EXPECT_TRUE(sent("click_stop_rec"));
  EXPECT_FALSE(app().nowRecording);
  EXPECT_FALSE(sim().mic().capturing());
  EXPECT_EQ(text("info"),
            "The joke is too short or your voice was too low.\nRecord the joke once again, this "
            "time make sure you speak louder.");
  EXPECT_EQ(app().activity_avg, 10);
  // This is the mark of a rejected take; the samples stay in recordedBytes all the same, four
  // blocks of 4410.
  EXPECT_EQ(app().banc_recorded, 0);
  EXPECT_EQ(app().recordedBytes.size(), 4 * 4410);
  EXPECT_EQ(text("text_button_record"), "Start");
}

TEST_F(RecordingTest, ALoudTakeIsKeptAndTheScreenComesBack) {
  record_take({20, 20});
  EXPECT_EQ(app().activity_avg, 30);  // (20 + 20) / 1, then (40 + 20) / 2
  EXPECT_EQ(app().banc_recorded, 1);
  EXPECT_EQ(text("info"), "");
  // Asserted rather than expected, because the next line reads sample 4409, the last one of the
  // first block.
  ASSERT_EQ(app().recordedBytes.size(), 2 * 4410);
  EXPECT_EQ(app().recordedBytes.samples()[4409], 0.25f);
  EXPECT_TRUE(visible("button_play_live"));
  EXPECT_TRUE(visible("text_button_play_live"));
  for (const char* n : {"button_record", "text_button_record", "button_record_click"})
    EXPECT_EQ(ctl(n).x, 197) << n;
  EXPECT_EQ(app().flag_vertical_stop, 1);
  EXPECT_FALSE(visible("sound_monitor"));
  const auto& cover = ctl("grey_cover");
  // The cover goes back from -16 to -426 and from black at 0.6 to white at 0.9, undoing what the
  // start of the take set.
  EXPECT_EQ(cover.y, -426);
  EXPECT_EQ(cover.tint, 0xFFFFFFu);
  EXPECT_EQ(cover.alpha, 0.9);
  EXPECT_EQ(ctl("info").text_color, 0xFF0000u);
  EXPECT_TRUE(visible("button_movedown"));
  EXPECT_EQ(text("text_button_record"), "Start");
}

TEST_F(RecordingTest, ANewTakeReplacesTheLastOne) {
  record_take({20, 20, 20});
  // One shorter block with another sample value tells a replaced take from an extended one:
  // appending would give 3 * 4410 + 1000 = 14230 samples, and sample 0 would not be 0.5.
  record_take({25}, 1000, 0.5f);
  ASSERT_EQ(app().recordedBytes.size(), 1000);
  EXPECT_EQ(app().recordedBytes.samples()[0], 0.5f);
  // The first level counts twice, (25 + 25) / 1 = 50, as in the loud take above. Anything left
  // over from the three blocks before would change both this value and the count of 1.
  EXPECT_EQ(app().activity_avg, 50);
  EXPECT_EQ(app().activity_counter, 1);
}

TEST_F(RecordingTest, NoReplyDuringATakeLetsThePanelCloseOnlyTheTakesStopDoes) {
  // Replies that give the vertical moves back when no take runs.
  const std::pair<const char*, std::string> replies[] = {
      {"an error", "error"},
      {"a search", joke_list_reply("search", "text", jokes(2))},
      {"an access", access_reply(jokes(3))},
  };
  for (const auto& [what, reply_text] : replies) {
    SCOPED_TRACE(what);
    // Restarting the fixture by hand gives each reply a fresh app, so a flag changed by one reply
    // cannot help or spoil the next. The framework's own TearDown then ends the last round.
    TearDown();
    SetUp();
    sim().mic().set_permission(MicPermission::Granted);
    tap_record();
    ASSERT_TRUE(app().nowRecording);
    ASSERT_EQ(app().flag_footer, 1);
    advance(1000);  // the panel's opening moves are done
    feed(20);
    app().on_reply(reply_text);
    // Zero holds the vertical moves back. Were a reply to set it to 1 here, the swipe below would
    // close the panel while the microphone is still capturing.
    EXPECT_EQ(app().flag_vertical_stop, 0);
    swipe_down();
    tap_at(160, 100);  // above the panel, where its cover lies while no reply has lifted it
    advance(1000);
    // A block after the reply and the gestures shows that the take still handles sound, and gives
    // the timer text a chance to replace whatever the reply wrote into info.
    feed(20);
    EXPECT_EQ(app().flag_footer, 1) << "the panel closed over a running take";
    EXPECT_TRUE(app().nowRecording);
    EXPECT_TRUE(sim().mic().capturing());
    EXPECT_NE(text("info").find("Recording..."), std::string::npos) << text("info");

    // The take's own stop gives the moves back; the panel then closes by a down swipe.
    tap_record();
    EXPECT_FALSE(app().nowRecording);
    EXPECT_EQ(app().flag_vertical_stop, 1);
    swipe_down();
    advance(1000);
    EXPECT_EQ(app().flag_footer, 0);
  }
}

}  // namespace
}  // namespace jr::testing

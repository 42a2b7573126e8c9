// The page's rest rules: when the frame loop sleeps and for how long, and when the sound
// context drains and parks or feeds again.
#include "platform/web/idle_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace jr::platform::web {
namespace {

// Checks the rules by which the page rests, each a decision computed from plain values: how long
// the frame loop sleeps, when its next turn is due, when the sound context drains or parks, when a
// draw is put off, and what the first turns do. Times are passed in rather than read from a clock,
// so the tables can sit exactly on a limit and just past it.
TEST(FrameSleep, BusyOrNearDeadlinesKeepFramesOtherwiseSleepUntilDue) {
  struct Case {
    bool busy;
    double now, due, sleep;
  } cases[] = {
      {true, 1000, kForever, 0},  // something moves: next frame
      {true, 1000, 5000, 0},
      {false, 1000, kForever, kForever},  // still and nothing due: until woken
      {false, 1000, 1010, 0},             // due within a frame
      {false, 1000, 1020, 0},
      {false, 1000, 1021, 21},  // due later: a timer
      {false, 1000, 61000, 60000},
      {false, 1000, 900, 0},  // overdue
  };
  // A deadline 20 ms away still keeps frames coming, and 21 ms is the first that sleeps. Being
  // busy wins over any deadline, and an overdue one gives 0, not a negative sleep.
  for (const auto& c : cases)
    EXPECT_EQ(frame_sleep_ms(c.busy, c.now, c.due), c.sleep)
        << c.busy << " " << c.now << " " << c.due;
}

TEST(TurnDue, WhileSoundPlaysWithoutTweensTheProgressFramesRideOnSoundTurns) {
  struct Case {
    const char* what;
    double timer, frame, mirror;
    bool sound, tweens;
    double due;
  } cases[] = {
      {"still, nothing due", kForever, kForever, kForever, false, false, kForever},
      {"a timer", 3000, kForever, kForever, false, false, 3000},
      {"the mirror first", 3000, kForever, 1200, false, false, 1200},
      {"a tween without sound: every frame", kForever, 1016, kForever, false, true, 1016},
      {"sound, progress frames: a sound turn", kForever, 1016, kForever, true, false, 1100},
      {"sound, a timer before the sound turn", 1030, 1016, kForever, true, false, 1030},
      {"sound and a tween: every frame", kForever, 1016, kForever, true, true, 1016},
      {"sound, no frame asked", kForever, kForever, kForever, true, false, 1100},
  };
  // With sound and no tween, an asked frame at 1016 is passed over for the sound turn 100 ms from
  // now, at 1100. A timer at 1030 still comes first, as sound may delay progress frames but not
  // timers.
  for (const auto& c : cases) {
    TurnDueInput in;
    in.now_ms = 1000;
    in.timer_due_ms = c.timer;
    // The scheduler's own next due: frame or timer, whichever is first.
    in.frame_due_ms = std::min(c.frame, c.timer);
    in.mirror_due_ms = c.mirror;
    in.sound = c.sound;
    in.tweens = c.tweens;
    EXPECT_EQ(next_turn_due(in), c.due) << c.what;
  }
}

TEST(AudioRest, SilenceDrainsThenParksAndASoundFeedsAgain) {
  struct Case {
    AudioRest now;
    int active;
    double silent_ms;
    int64_t unheard;
    AudioRest next;
  } cases[] = {
      {AudioRest::feeding, 1, 0, 8192, AudioRest::feeding},
      {AudioRest::feeding, 0, kParkAfterMs - 1, 8192, AudioRest::feeding},  // a short pause
      {AudioRest::feeding, 0, kParkAfterMs, 8192, AudioRest::draining},
      {AudioRest::draining, 0, 5000, 1024, AudioRest::draining},  // blocks still to play
      {AudioRest::draining, 0, 5000, 0, AudioRest::parked},
      {AudioRest::draining, 1, 5000, 1024, AudioRest::feeding},  // a sound starts while draining
      {AudioRest::parked, 0, 90000, 0, AudioRest::parked},
      {AudioRest::parked, 2, 90000, 0, AudioRest::feeding},
  };
  // The silence limit is inclusive: at kParkAfterMs feeding turns to draining. Parking then waits
  // until no unheard block is left, or the end of a sound would be cut off. An active sound leads
  // to feeding from every state, however long the silence was.
  for (const auto& c : cases) {
    AudioRestInput in{c.now, c.active, c.silent_ms, c.unheard};
    EXPECT_EQ(next_audio_rest(in), c.next)
        << static_cast<int>(c.now) << " " << c.active << " " << c.silent_ms;
  }
}

TEST(DrawAfterWork, ALongTurnDrawsOnTheNextOneButNeverTwiceInARow) {
  struct Case {
    double work_ms;
    bool put_off_last;
    bool want;
  } cases[] = {
      {2, false, false},
      {kDrawAfterWorkMs, false, false},
      {kDrawAfterWorkMs + 1, false, true},
      {80, false, true},
      {80, true, false},  // the last frame was put off already: draw now
      {2, true, false},
  };
  // The limit itself still draws at once; only work beyond it puts the drawing off. A draw already
  // put off wins over even 80 ms of work, so a run of long turns cannot freeze the picture.
  for (const auto& c : cases)
    EXPECT_EQ(draw_on_next_turn(c.work_ms, c.put_off_last), c.want)
        << c.work_ms << " " << c.put_off_last;
}

TEST(FirstFrame, AppTurnThenFontsThenMeasuringThenDrawingEachOnItsOwnTurn) {
  using S = FirstFrameStep;
  struct Case {
    const char* what;
    int turns;
    bool prepared, fonts;
    double since_ms;
    FirstFrameStep want;
  } cases[] = {
      {"the first turn is the app's, fonts or not", 0, false, true, 0, S::app_turn},
      {"fonts not there yet: wait", 1, false, false, 100, S::wait_for_fonts},
      {"fonts there: measure", 1, false, true, 100, S::prepare},
      {"still waiting many turns later", 40, false, false, kFontWaitMs - 1, S::wait_for_fonts},
      {"fonts never came: measure with the stand-in", 41, false, false, kFontWaitMs, S::prepare},
      {"measured: draw", 2, true, true, 120, S::draw},
      {"measured with the stand-in: draw", 42, true, false, kFontWaitMs + 20, S::draw},
  };
  // Turn 0 goes to the app even when the fonts are there. After that, measuring starts with the
  // fonts or once kFontWaitMs is reached, whichever is first. Once prepared, the step is to draw,
  // even if the fonts are still absent.
  for (const auto& c : cases) {
    FirstFrameInput in{c.turns, c.prepared, c.fonts, c.since_ms};
    EXPECT_EQ(first_frame_step(in), c.want) << c.what;
  }
}

}  // namespace
}  // namespace jr::platform::web

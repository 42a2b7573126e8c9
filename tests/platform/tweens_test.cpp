// Tweens: the ease curves, in-between values on frames, the exact end, finish, replace, stop.
#include "platform/tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace jr::platform {
namespace {

// Checks the ease curves by value, then the tweens that use them, on a scheduler moved by hand.
// Each tween test starts tweens on a small stage, advances the scheduler and reads the property
// back from the control, so nothing depends on real time. The cases cover the exact end value, the
// finish callback, replacement, stopping, a removed control and when frames are wanted.
struct EaseCase {
  Ease ease;
  double t, expected;
};

TEST(Ease, CurveValues) {
  // The wave adds 2^(-10t) times a sine to the target 1; at t = 0.15 the sine is 1, which leaves
  // 2^-1.5 + 1, about 1.354.
  const double elastic_peak = std::pow(2.0, -1.5) + 1;  // t = 0.15: a quarter period past the start
  const EaseCase cases[] = {
      {Ease::StrongOut, 0, 0},
      {Ease::StrongOut, 0.5, 0.96875},
      {Ease::StrongOut, 0.2, 1 - std::pow(0.8, 5)},
      {Ease::StrongOut, 1, 1},
      {Ease::StrongOut, 1.5, 1},  // clamped
      {Ease::ElasticOut, 0, 0},
      {Ease::ElasticOut, 1, 1},
      {Ease::ElasticOut, 0.075, 1},  // the wave crosses the target first at a quarter period
      {Ease::ElasticOut, 0.15, elastic_peak},
      {Ease::ElasticOut, -0.5, 0},
      {Ease::None, 0.25, 0.25},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ease(c.ease, c.t), c.expected, 1e-12) << "t " << c.t;
  }
}

class TweensTest : public ::testing::Test {
 protected:
  TweensTest()
      : stage(Stage::from_layout_json(
            R"({"controls":[{"name":"panel","kind":"shape","x":0,"y":480},{"name":"knob","kind":"shape"}]})")),
        tweens(scheduler, *stage) {}
  // Members are built in declaration order, so the scheduler and the stage must stay above tweens,
  // whose constructor takes both.
  Scheduler scheduler{100};  // a frame every 100 ms keeps the sums readable
  std::unique_ptr<Stage> stage;
  Tweens tweens;
  Control& panel() { return stage->get("panel"); }
};

TEST_F(TweensTest, StepsOnFramesAndEndsExactlyThenFinishes) {
  int finished = 0;
  TweenId id = tweens.start("panel", Property::Y, 480, 100, 1.0, Ease::StrongOut, [&] {
    ++finished;
    EXPECT_EQ(panel().y, 100);  // the end value is written before the callback
  });
  EXPECT_EQ(panel().y, 480);  // takes `from` at once
  scheduler.advance(500);
  // Halfway in time the curve has covered 0.96875 of the way: 480 - 380 x 0.96875 = 111.875.
  EXPECT_NEAR(panel().y, 480 + (100 - 480) * 0.96875, 1e-9);
  EXPECT_TRUE(tweens.running(id));
  scheduler.advance(500);
  EXPECT_EQ(panel().y, 100);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(tweens.running(id));
  EXPECT_FALSE(tweens.any_running("panel"));
  scheduler.advance(500);
  EXPECT_EQ(finished, 1);
}

TEST_F(TweensTest, ElasticOvershootsThenSettles) {
  tweens.start("panel", Property::X, 0, 100, 1.0, Ease::ElasticOut);
  double highest = 0;
  // Nine frames stop just short of the end. The first already overshoots to about 125: at t = 0.1
  // the wave adds 0.5 x 0.5.
  for (int i = 0; i < 9; ++i) {
    scheduler.advance(100);
    highest = std::max(highest, panel().x);
  }
  EXPECT_GT(highest, 100);
  scheduler.advance(100);
  EXPECT_EQ(panel().x, 100);
}

TEST_F(TweensTest, NewTweenOnSameControlAndPropertyReplacesTheOld) {
  int old_finished = 0, new_finished = 0, x_finished = 0;
  tweens.start("panel", Property::Y, 480, 0, 1.0, Ease::StrongOut, [&] { ++old_finished; });
  tweens.start("panel", Property::X, 0, 50, 0.2, Ease::None, [&] { ++x_finished; });
  scheduler.advance(300);
  // At 300 ms the first y tween still has 700 ms to go. Starting this one must silence it,
  // callback included, or both would write y.
  tweens.start("panel", Property::Y, 200, 300, 0.5, Ease::None, [&] { ++new_finished; });
  EXPECT_EQ(panel().y, 200);
  scheduler.advance(200);
  // Two frames into the new tween, timed from its own start: 200 + 100 x 200 / 500 = 240.
  EXPECT_NEAR(panel().y, 240, 1e-9);
  scheduler.advance(2000);
  EXPECT_EQ(panel().y, 300);
  EXPECT_EQ(panel().x, 50);  // the x tween was not touched by the y ones
  EXPECT_EQ(old_finished, 0);
  EXPECT_EQ(new_finished, 1);
  EXPECT_EQ(x_finished, 1);
}

TEST_F(TweensTest, StopLeavesThePropertyWhereItIsWithoutFinish) {
  int finished = 0;
  TweenId id = tweens.start("knob", Property::X, 0, 100, 1.0, Ease::None, [&] { ++finished; });
  scheduler.advance(300);
  tweens.stop(id);
  scheduler.advance(1000);
  EXPECT_NEAR(stage->get("knob").x, 30, 1e-9);
  EXPECT_EQ(finished, 0);
}

TEST_F(TweensTest, FinishMayStartTheNextTweenAndARemovedControlEndsItsTween) {
  std::vector<std::string> log;
  tweens.start("knob", Property::X, 0, 10, 0.1, Ease::None, [&] {
    log.push_back("out");
    // This starts a tween on the same control and property from inside the finish callback, so the
    // ended tween must already be out of the way and the frame's pass over the tweens must bear an
    // addition.
    tweens.start("knob", Property::X, 10, 0, 0.1, Ease::None, [&] { log.push_back("back"); });
  });
  scheduler.advance(300);
  EXPECT_EQ(log, (std::vector<std::string>{"out", "back"}));
  EXPECT_EQ(stage->get("knob").x, 0);

  tweens.start("knob", Property::Y, 0, 10, 1.0, Ease::None, [&] { log.push_back("never"); });
  // The tween still has its full second to run; losing its control must end it without the
  // callback, so the log stays at two entries.
  stage->remove("knob");
  scheduler.advance(2000);
  EXPECT_FALSE(tweens.any_running("knob"));
  EXPECT_EQ(log.size(), 2u);
}

// A frame loop sleeps through frames with nothing to move: the tweens want frames only while
// one runs.
TEST_F(TweensTest, FramesAreWantedOnlyWhileATweenRuns) {
  EXPECT_EQ(scheduler.next_due_ms(), std::numeric_limits<double>::infinity());
  EXPECT_FALSE(tweens.moving());
  // 250 ms falls between frames, so the tween ends on the first frame past it, at 300 ms.
  TweenId id = tweens.start("panel", Property::Y, 480, 100, 0.25, Ease::StrongOut);
  EXPECT_EQ(scheduler.next_due_ms(), 100);
  EXPECT_TRUE(tweens.moving());
  scheduler.advance_to(300);  // ended at the third frame
  EXPECT_FALSE(tweens.running(id));
  EXPECT_FALSE(tweens.moving());
  EXPECT_EQ(scheduler.next_due_ms(), std::numeric_limits<double>::infinity());
  id = tweens.start("knob", Property::X, 0, 10, 5, Ease::None);
  // Stopping must withdraw the wish for frames at once, without waiting for another frame to
  // notice.
  tweens.stop(id);
  EXPECT_EQ(scheduler.next_due_ms(), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace jr::platform

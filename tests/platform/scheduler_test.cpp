// Scheduler: time order, ties, counted timers, handlers that change timers while the clock
// moves, and the same events however an advance is split.
#include "platform/scheduler.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace jr::platform {
namespace {

// Stamps each event with the clock as the handler sees it, cut to whole milliseconds, so a tick at
// 50 reads "50 a". s has to be set before the first add, which uses it without a check.
struct Log {
  std::vector<std::string> lines;
  Scheduler* s = nullptr;
  void add(const std::string& what) {
    lines.push_back(std::to_string(static_cast<long>(s->now_ms())) + " " + what);
  }
};

TEST(Scheduler, TicksBeforeFramesAndEarlierStartedTimersFirst) {
  // The argument is the frame period in milliseconds, so this advance meets frames at 100 and 200.
  Scheduler s(100);
  Log log{{}, &s};
  // A count of 0 sets no limit: b ticks for as long as the clock moves.
  TimerId b = s.create_timer(100, 0, [&] { log.add("b"); });
  TimerId a = s.create_timer(50, 0, [&] { log.add("a"); });
  s.start(a);  // started first, so it goes first at 100 although created later
  s.start(b);
  s.on_frame([&] { log.add("frame"); });
  s.advance(200);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"50 a", "100 a", "100 b", "100 frame", "150 a",
                                                 "200 a", "200 b", "200 frame"}));
}

// A copy is the clock at that moment, on its own: running the original on (ticking, stopping,
// destroying, adding timers and frames) leaves the copy as it was, and assigning the copy back
// replays the same events from there.
TEST(Scheduler, ACopyIsTheClockAtThatMomentAndAssigningItBackReplaysTheSameEvents) {
  Scheduler s(100);
  Log log{{}, &s};
  TimerId counted = s.create_timer(
      50, 3, [&] { log.add("counted"); }, [&] { log.add("done"); });
  TimerId idle = s.create_timer(30, 0, [&] { log.add("idle"); });
  s.start(counted);
  s.on_frame([&] { log.add("frame"); });
  s.advance(60);  // counted ticked once
  const Scheduler saved = s;

  s.stop(counted);
  s.destroy(idle);
  s.after(10, [&] { log.add("later"); });
  s.on_frame([&] { log.add("new frame"); });
  s.advance(300);
  const auto first = log.lines;

  s = saved;
  EXPECT_EQ(s.now_ms(), 60);
  EXPECT_TRUE(s.running(counted));
  EXPECT_EQ(s.current_count(counted), 1);
  EXPECT_FALSE(s.running(idle));
  log.lines.clear();
  s.advance(300);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"100 counted", "100 frame", "150 counted",
                                                 "150 done", "200 frame", "300 frame"}));
  s = saved;  // the copy did not move with the runs made from it
  log.lines.clear();
  s.advance(300);
  EXPECT_EQ(log.lines.size(), 6u);
  EXPECT_NE(first, log.lines);
}

TEST(Scheduler, CountedTimerTicksNTimesThenCompletes) {
  Scheduler s(1000);
  Log log{{}, &s};
  // t is captured by reference and gets its value only when create_timer returns. That is early
  // enough, because nothing ticks before start. The count already includes the tick being handled,
  // so the first line says 1.
  TimerId t = s.create_timer(
      100, 3, [&] { log.add("tick " + std::to_string(s.current_count(t))); },
      [&] { log.add("complete"); });
  s.start(t);
  // Goes far past the last tick to show that nothing follows the completion, which runs at 300
  // together with tick 3.
  s.advance(1000);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"100 tick 1", "200 tick 2", "300 tick 3", "300 complete"}));
  EXPECT_FALSE(s.running(t));
  EXPECT_EQ(s.current_count(t), 3);

  // A completed timer started again makes a new run from count 0.
  log.lines.clear();
  // The clock stands at 1000, so the new run ticks at 1100, 1200 and 1300 and is over before 1350.
  s.start(t);
  s.advance(350);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"1100 tick 1", "1200 tick 2", "1300 tick 3",
                                                 "1300 complete"}));
}

TEST(Scheduler, StopKeepsCountResetClearsItStartRunsFromNow) {
  Scheduler s(1000);
  Log log{{}, &s};
  TimerId t = s.create_timer(100, 5, [&] { log.add("tick"); });
  s.start(t);
  // Ticks at 100 and 200. The 50 ms already spent on the third interval are lost by the stop, as
  // the next tick after a start comes a full 100 ms later.
  s.advance(250);
  s.stop(t);
  EXPECT_EQ(s.current_count(t), 2);
  s.advance(500);  // stopped: nothing
  s.start(t);      // at 750: next tick at 850
  s.start(t);      // a running timer is left as it is
  s.advance(100);
  // The 2 ticks kept by stop plus the one at 850: start goes on from the kept count and does not
  // clear it.
  EXPECT_EQ(s.current_count(t), 3);
  EXPECT_EQ(log.lines.back(), "850 tick");
  s.reset(t);
  EXPECT_FALSE(s.running(t));
  EXPECT_EQ(s.current_count(t), 0);
  s.advance(1000);
  // The ticks at 100, 200 and 850. The second after reset added none.
  EXPECT_EQ(log.lines.size(), 3u);
}

TEST(Scheduler, HandlersChangeTimersDuringAnAdvance) {
  Scheduler s(1000);
  Log log{{}, &s};
  // The ids are declared before the handlers that capture them by reference, and all three are set
  // before the clock moves.
  TimerId self = 0, victim = 0, late = 0;
  victim = s.create_timer(100, 0, [&] { log.add("victim"); });
  late = s.create_timer(
      30, 2, [&] { log.add("late"); }, [&] { log.add("late done"); });
  // The handler goes on using its captures after destroying its own timer, so the scheduler must
  // keep the running function alive until it returns.
  self = s.create_timer(100, 0, [&] {
    log.add("self");
    s.stop(victim);   // due at the same instant, started later: must not tick
    s.destroy(self);  // destroying itself inside its own tick
    s.start(late);    // first tick at 130, still inside this advance
    // A delay of 0 does not run inside this handler but after it, with the clock still at 100.
    s.after(0, [&] { log.add("next turn"); });
  });
  s.start(self);
  s.start(victim);
  s.advance(300);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"100 self", "100 next turn", "130 late",
                                                 "160 late", "160 late done"}));
  EXPECT_FALSE(s.running(self));
  EXPECT_EQ(s.current_count(self), 0);  // gone
  // The last event is at 160, yet the clock goes on to the end of the advance.
  EXPECT_EQ(s.now_ms(), 300);
}

TEST(Scheduler, LastTickHandlerThatResetsOrDestroysCancelsTheCompletion) {
  Scheduler s(1000);
  int completes = 0, ticks = 0;
  TimerId reset_me = 0, destroy_me = 0;
  reset_me = s.create_timer(
      10, 2,
      [&] {
        // The second tick is the last one. The reset comes from inside it, so the scheduler has to
        // look at the timer again after the tick handler before it runs the completion.
        if (++ticks == 2) s.reset(reset_me);
      },
      [&] { ++completes; });
  // With a count of 1 the first tick is also the last, so the timer is gone before its completion
  // could run.
  destroy_me = s.create_timer(
      10, 1, [&] { s.destroy(destroy_me); }, [&] { ++completes; });
  s.start(reset_me);
  s.start(destroy_me);
  s.advance(100);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(s.current_count(reset_me), 0);
}

TEST(Scheduler, OneShotRunsOnceAndGoesAway) {
  Scheduler s(1000);
  int runs = 0;
  TimerId id = s.after(40, [&] { ++runs; });
  EXPECT_TRUE(s.running(id));
  s.advance(39);
  EXPECT_EQ(runs, 0);
  // Reaches 40 exactly: a timer due at the very end of an advance still runs in it.
  s.advance(1);
  EXPECT_EQ(runs, 1);
  s.advance(1000);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(s.running(id));
}

TEST(Scheduler, FramesAddedOrRemovedInsideAFrame) {
  Scheduler s(10);
  std::vector<std::string> log;
  FrameId second = 0;
  FrameId first = s.on_frame([&] {
    log.push_back("first");
    s.remove_frame(second);  // removed before its turn in this frame: not called
    s.on_frame([&] { log.push_back("added"); });  // from the next frame on
    s.remove_frame(first);
  });
  second = s.on_frame([&] { log.push_back("second"); });
  // Frames fall at 10 and 20. In the first one "first" removes both itself and "second", so only
  // the added callback is left for the other.
  s.advance(20);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST(Scheduler, ClockNeverMovesBackwards) {
  Scheduler s(1000);
  s.advance_to(500);
  // A target behind the clock is ignored, so the timer below counts from 500 and is due at 570.
  s.advance_to(200);
  EXPECT_EQ(s.now_ms(), 500);
  TimerId t = s.create_timer(70, 0, [] {});
  s.start(t);
  EXPECT_DOUBLE_EQ(s.next_due_ms(), 570);
}

TEST(Scheduler, IdleFrameCallbacksRunButDoNotMakeFramesDue) {
  Scheduler s(100);
  int calls = 0;
  FrameId f = s.on_frame([&] { ++calls; });
  EXPECT_EQ(s.next_due_ms(), 100);
  s.set_frame_active(f, false);
  EXPECT_EQ(s.next_due_ms(), std::numeric_limits<double>::infinity());
  TimerId t = s.create_timer(250, 1, [] {});
  EXPECT_EQ(s.next_timer_due_ms(), std::numeric_limits<double>::infinity());
  s.start(t);
  EXPECT_EQ(s.next_due_ms(), 250);
  s.set_frame_active(f, true);
  EXPECT_EQ(s.next_due_ms(), 100);
  EXPECT_EQ(s.next_timer_due_ms(), 250) << "the timer alone, the frame left out";
  s.set_frame_active(f, false);
  s.advance_to(300);
  EXPECT_EQ(calls, 3) << "idle callbacks still run at every frame";
  s.set_frame_active(f, true);
  EXPECT_EQ(s.next_due_ms(), 400);
  s.set_frame_active(f, false);
  s.remove_frame(f);
  s.on_frame([] {});  // a new callback starts active
  EXPECT_EQ(s.next_due_ms(), 400);
  s.set_frame_active(12345, false);  // unknown: ignored
  EXPECT_EQ(s.next_due_ms(), 400);
}

// The same script under different splits of the same 1000 ms gives the same events.
std::vector<std::string> run_script(const std::vector<double>& steps) {
  // The period is about 16.67 ms, not a whole number, so steps of 1 ms or 100 ms mostly end
  // between frames.
  Scheduler s(1000.0 / 60.0);
  std::vector<std::string> log;
  // std::to_string keeps six decimals, so even a small drift of the clock between two splits shows
  // up as a different line.
  auto add = [&](const std::string& w) { log.push_back(std::to_string(s.now_ms()) + " " + w); };
  int frames = 0;
  s.on_frame([&] {
    if (++frames % 7 == 0) add("frame " + std::to_string(frames));
  });
  TimerId fade = s.create_timer(
      50, 17, [&] { add("fade"); }, [&] { add("fade done"); });
  // Ticks at 70, 140, 210, 280 and 350, then stops itself. The children follow 15 ms after each
  // tick, the last at 365.
  TimerId spawner = s.create_timer(70, 0, [&] {
    add("spawn");
    s.after(15, [&] { add("child"); });
    if (s.current_count(spawner) == 5) s.stop(spawner);
  });
  s.start(spawner);
  // Started at 100, fade makes its 17 ticks by 950, inside the 1000 ms.
  s.after(100, [&] { s.start(fade); });
  for (double step : steps) s.advance(step);
  return log;
}

TEST(Scheduler, SplittingAnAdvanceChangesNothing) {
  const auto whole = run_script({1000});
  // 17 fades, 1 completion, 5 spawns, 5 children and every seventh of 60 frames: 60 / 7 is 8 in
  // whole numbers, 36 lines in all. The last frame logged is the 56th, so the count does not hang
  // on the frame at the very end.
  EXPECT_EQ(whole.size(), 17u + 1u + 5u + 5u + 1000u * 60u / 1000u / 7u);
  // Each split must add up to 1000. The last one also has an empty step and one that ends just
  // before the first frame.
  const std::vector<std::vector<double>> splits = {std::vector<double>(10, 100),
                                                   std::vector<double>(1000, 1),
                                                   {333, 333, 334},
                                                   {0, 16.5, 983.5}};
  for (const auto& split : splits) EXPECT_EQ(run_script(split), whole);
}

}  // namespace
}  // namespace jr::platform

namespace jr::platform {
namespace {

TEST(Scheduler, HandlerRequeueingItselfForNowIsStoppedNotHung) {
  Scheduler s(1000);
  bool stop = false;
  std::function<void()> again = [&] {
    if (!stop) s.after(0, again);
  };
  s.after(0, again);
  EXPECT_THROW(s.advance(10), std::logic_error);
  // The endless chain sits at time 0, so the clock has not moved when the scheduler gives up.
  EXPECT_EQ(s.now_ms(), 0);
  stop = true;
  s.advance(10);  // usable afterwards: the last link runs and the clock moves
  EXPECT_EQ(s.now_ms(), 10);
}

}  // namespace
}  // namespace jr::platform

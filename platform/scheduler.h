// One clock in milliseconds, one-shot and counted timers, per-frame callbacks.
// The owner moves the clock: the simulator when a test advances it, the desktop main loop from
// the real clock. Due timers and frames run in time order on the caller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace jr::platform {

using TimerId = uint64_t;
using FrameId = uint64_t;

class Scheduler {
 public:
  explicit Scheduler(double frame_period_ms = 1000.0 / 60.0) : frame_period_(frame_period_ms) {}
  // A copy is the whole clock as it is now: the time, every timer with its count and handlers,
  // every frame callback, each on its own (ticking one never moves the other). A harness saves
  // one and assigns it back to set the clock to that moment. Throws std::logic_error while
  // either clock is moving (from inside a handler).
  Scheduler(const Scheduler& other);
  Scheduler& operator=(const Scheduler& other);

  double now_ms() const { return now_; }
  double frame_period_ms() const { return frame_period_; }

  // A timer ticks every period_ms once started; with repeat_count N > 0 it stops by itself
  // after N ticks (on_tick for the Nth, then on_complete unless that tick's handler reset,
  // restarted or destroyed it); with 0 it ticks until stopped.
  // Created stopped. A period below 1 ms counts as 1 ms.
  TimerId create_timer(double period_ms, int repeat_count, std::function<void()> on_tick,
                       std::function<void()> on_complete = {});
  // start: runs from now (its count kept); a running timer is left as it is. Starting a counted
  // timer that has completed begins a new run from count 0. Unknown ids are ignored here and
  // below (a destroyed timer may still be named by a handler).
  void start(TimerId id);
  // stop: no more ticks; the count is kept.
  void stop(TimerId id);
  // reset: stops and sets the count back to 0.
  void reset(TimerId id);
  bool running(TimerId id) const;
  int current_count(TimerId id) const;
  void destroy(TimerId id);

  // A one-shot timer started at once, destroyed after it fires.
  TimerId after(double delay_ms, std::function<void()> fn);

  // Per-frame callbacks, called once per frame period in the order they were added.
  FrameId on_frame(std::function<void()> fn);
  void remove_frame(FrameId id);
  // A frame callback with nothing to do (tweens with none running) is marked idle: it is still
  // called at every frame that runs, but it does not make the clock's owner wake up for frames
  // (next_due_ms). Callbacks start active; unknown ids are ignored.
  void set_frame_active(FrameId id, bool active);

  // Moves the clock to t (never backwards), running every timer tick and frame that falls due
  // on the way, in time order (a frame and a tick due at the same instant: the tick first;
  // two ticks at the same instant: the timer started earlier first). Frames fall at
  // k * frame_period_ms. Handlers may create, start, stop and destroy timers (themselves
  // included); a timer started at time s first ticks at s + period, within this call when that
  // is not after t. A call from inside a handler does nothing. Throws std::logic_error when
  // 100,000 events fall due without the clock moving (a handler re-queueing itself for now).
  void advance_to(double t_ms);
  void advance(double dt_ms) { advance_to(now_ + dt_ms); }

  // Time of the next due event, for a frame loop's sleep: the next running timer's tick, or the
  // next frame when an active frame callback wants it; infinity when nothing is due.
  double next_due_ms() const;
  // The next running timer's tick alone (frames left out); infinity when none runs.
  double next_timer_due_ms() const;

 private:
  struct Timer {
    double period = 0;
    int repeat = 0;
    int count = 0;
    bool running = false;
    bool one_shot_auto = false;
    double next_due = 0;
    double started_at = 0;  // ticks fall at started_at + k * period, so no drift builds up
    int64_t ticks_since_start = 0;
    uint64_t start_seq = 0;  // orders timers due at the same instant by their start
    std::function<void()> on_tick, on_complete;
  };
  void fire(TimerId id);
  void run_frame();
  double next_frame_due() const { return static_cast<double>(frames_run_ + 1) * frame_period_; }
  double now_ = 0;
  double frame_period_;
  uint64_t frames_run_ = 0;  // frame k falls at k * frame period
  bool advancing_ = false;
  uint64_t next_id_ = 1;
  uint64_t seq_ = 0;
  std::map<TimerId, std::shared_ptr<Timer>> timers_;
  std::vector<std::pair<FrameId, std::shared_ptr<std::function<void()>>>> frames_;
  std::vector<FrameId> idle_frames_;  // frame callbacks marked idle
};

}  // namespace jr::platform

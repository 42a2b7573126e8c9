// The app's clock: timers and frames run in time order as the owner moves the clock.
// Splitting one advance into several gives the same events in the same order.
#include "platform/scheduler.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace jr::platform {

Scheduler::Scheduler(const Scheduler& other) : frame_period_(other.frame_period_) {
  *this = other;
}

Scheduler& Scheduler::operator=(const Scheduler& other) {
  if (this == &other) return *this;
  if (advancing_ || other.advancing_)
    throw std::logic_error("a scheduler cannot be copied while its clock moves");
  now_ = other.now_;
  frame_period_ = other.frame_period_;
  frames_run_ = other.frames_run_;
  next_id_ = other.next_id_;
  seq_ = other.seq_;
  timers_.clear();
  for (const auto& [id, t] : other.timers_) timers_.emplace(id, std::make_shared<Timer>(*t));
  frames_.clear();
  for (const auto& [id, fn] : other.frames_)
    frames_.emplace_back(id, std::make_shared<std::function<void()>>(*fn));
  idle_frames_ = other.idle_frames_;
  return *this;
}

TimerId Scheduler::create_timer(double period_ms, int repeat_count, std::function<void()> on_tick,
                                std::function<void()> on_complete) {
  auto t = std::make_shared<Timer>();
  t->period = std::max(period_ms, 1.0);
  t->repeat = std::max(repeat_count, 0);
  t->on_tick = std::move(on_tick);
  t->on_complete = std::move(on_complete);
  const TimerId id = next_id_++;
  timers_.emplace(id, std::move(t));
  return id;
}

void Scheduler::start(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end() || it->second->running) return;
  Timer& t = *it->second;
  if (t.repeat > 0 && t.count >= t.repeat) t.count = 0;
  t.running = true;
  t.started_at = now_;
  t.ticks_since_start = 0;
  t.next_due = now_ + t.period;
  t.start_seq = ++seq_;
}

void Scheduler::stop(TimerId id) {
  auto it = timers_.find(id);
  if (it != timers_.end()) it->second->running = false;
}

void Scheduler::reset(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->running = false;
  it->second->count = 0;
}

bool Scheduler::running(TimerId id) const {
  auto it = timers_.find(id);
  return it != timers_.end() && it->second->running;
}

int Scheduler::current_count(TimerId id) const {
  auto it = timers_.find(id);
  return it == timers_.end() ? 0 : it->second->count;
}

void Scheduler::destroy(TimerId id) {
  timers_.erase(id);
}

TimerId Scheduler::after(double delay_ms, std::function<void()> fn) {
  const TimerId id = create_timer(1, 1, std::move(fn));
  Timer& t = *timers_.at(id);
  t.period = std::max(delay_ms, 0.0);  // a one-shot may be due at once (next turn)
  t.one_shot_auto = true;
  start(id);
  return id;
}

FrameId Scheduler::on_frame(std::function<void()> fn) {
  const FrameId id = next_id_++;
  frames_.emplace_back(id, std::make_shared<std::function<void()>>(std::move(fn)));
  return id;
}

void Scheduler::remove_frame(FrameId id) {
  std::erase_if(frames_, [id](const auto& f) { return f.first == id; });
  std::erase(idle_frames_, id);
}

void Scheduler::set_frame_active(FrameId id, bool active) {
  const bool known =
      std::any_of(frames_.begin(), frames_.end(), [id](const auto& f) { return f.first == id; });
  std::erase(idle_frames_, id);
  if (known && !active) idle_frames_.push_back(id);
}

void Scheduler::fire(TimerId id) {
  // Hold the timer: its handler may destroy it.
  std::shared_ptr<Timer> t = timers_.at(id);
  ++t->count;
  ++t->ticks_since_start;
  t->next_due = t->started_at + static_cast<double>(t->ticks_since_start + 1) * t->period;
  const bool completes = t->repeat > 0 && t->count >= t->repeat;
  if (completes) t->running = false;
  if (t->one_shot_auto) timers_.erase(id);
  if (t->on_tick) t->on_tick();
  // The last tick's handler may have reset, restarted or destroyed the timer: then it did not
  // complete.
  const bool still_complete = completes && !t->running && t->count >= t->repeat &&
                              (t->one_shot_auto || timers_.count(id) != 0);
  if (still_complete && t->on_complete) t->on_complete();
}

void Scheduler::run_frame() {
  ++frames_run_;
  if (frames_.empty()) return;
  // A frame callback may add or remove others: run the ones present at the frame's start,
  // skipping any removed meanwhile.
  auto snapshot = frames_;
  for (auto& [id, fn] : snapshot) {
    const bool present = std::any_of(frames_.begin(), frames_.end(),
                                     [id = id](const auto& f) { return f.first == id; });
    if (present && *fn) (*fn)();
  }
}

void Scheduler::advance_to(double t_ms) {
  // Never backwards (NaN included); an advance to now still runs what is due now, such as a
  // one-shot queued with a delay of 0.
  if (advancing_ || !(t_ms >= now_)) return;
  // Cleared however the loop ends, a throwing handler included.
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{advancing_};
  advancing_ = true;
  // A handler that keeps queueing work for "now" would never let the clock move: stop it loudly.
  double last_time = now_;
  long same_instant = 0;
  for (;;) {
    TimerId best = 0;
    const Timer* bt = nullptr;
    for (const auto& [id, t] : timers_) {
      if (!t->running) continue;
      if (bt == nullptr || t->next_due < bt->next_due ||
          (t->next_due == bt->next_due && t->start_seq < bt->start_seq)) {
        best = id;
        bt = t.get();
      }
    }
    const double frame_due = next_frame_due();
    const double tick_due = bt ? bt->next_due : std::numeric_limits<double>::infinity();
    if (std::min(tick_due, frame_due) > t_ms) break;
    if (std::min(tick_due, frame_due) > last_time) {
      last_time = std::min(tick_due, frame_due);
      same_instant = 0;
    } else if (++same_instant > 100000) {
      throw std::logic_error("scheduler: events keep falling due at the same instant");
    }
    if (tick_due <= frame_due) {
      now_ = std::max(now_, tick_due);
      fire(best);
    } else {
      now_ = std::max(now_, frame_due);
      run_frame();
    }
  }
  now_ = t_ms;
}

double Scheduler::next_due_ms() const {
  double due = frames_.size() > idle_frames_.size() ? next_frame_due()
                                                    : std::numeric_limits<double>::infinity();
  return std::min(due, next_timer_due_ms());
}

double Scheduler::next_timer_due_ms() const {
  double due = std::numeric_limits<double>::infinity();
  for (const auto& [id, t] : timers_) {
    if (t->running) due = std::min(due, t->next_due);
  }
  return due;
}

}  // namespace jr::platform

// Eased x/y animation of controls, stepped by the scheduler's frames.
// The ease curves are the usual quintic and elastic ease-out.
#include "platform/tweens.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace jr::platform {

double ease(Ease e, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (e) {
    case Ease::StrongOut: {
      const double u = 1 - t;
      return 1 - u * u * u * u * u;
    }
    case Ease::ElasticOut: {
      // The end points are returned exactly because the formula misses the target at t = 1: it
      // gives about 1.0005 there.
      if (t == 0 || t == 1) return t;
      constexpr double period = 0.3;
      // A quarter period of shift puts the sine at -1 when t = 0, so the curve rises from 0.
      constexpr double shift = period / 4;  // amplitude 1: the wave starts at the target
      return std::pow(2.0, -10 * t) * std::sin((t - shift) * 2 * std::numbers::pi / period) + 1;
    }
    case Ease::None:
      return t;
  }
  return t;
}

namespace {
void write(Control& c, Property p, double v) {
  if (p == Property::X) {
    c.x = v;
  } else {
    c.y = v;
  }
}
}  // namespace

// The callback holds `this`, so the destructor has to take it off the scheduler, which must
// outlive this object. It stays inactive until a tween starts.
Tweens::Tweens(Scheduler& scheduler, Stage& stage) : scheduler_(scheduler), stage_(stage) {
  frame_id_ = scheduler_.on_frame([this] { frame(); });
  scheduler_.set_frame_active(frame_id_, false);
}

Tweens::~Tweens() {
  scheduler_.remove_frame(frame_id_);
}

TweenId Tweens::start(const std::string& control, Property p, double from, double to,
                      double duration_s, Ease e, std::function<void()> on_finish) {
  // Keeps at most one tween per control and property, so two never write the same value in turn; x
  // and y of one control still run side by side.
  std::erase_if(
      tweens_, [&](const auto& kv) { return kv.second.control == control && kv.second.prop == p; });
  // A missing control is no error: the tween is stored anyway, and if the control is still absent
  // at the next frame it is dropped without its finish callback.
  if (Control* c = stage_.find(control)) write(*c, p, from);
  const TweenId id = next_id_++;
  // A negative duration counts as zero, so such a tween writes its end value and finishes on the
  // next frame.
  tweens_.emplace(id, Tween{control, p, from, to, scheduler_.now_ms(),
                            std::max(duration_s, 0.0) * 1000.0, e, std::move(on_finish)});
  scheduler_.set_frame_active(frame_id_, true);
  return id;
}

// An unknown or finished id does no harm, and ids are not reused, so a stale one cannot stop a
// later tween.
void Tweens::stop(TweenId id) {
  tweens_.erase(id);
  scheduler_.set_frame_active(frame_id_, !tweens_.empty());
}

bool Tweens::running(TweenId id) const {
  return tweens_.count(id) != 0;
}

bool Tweens::any_running(const std::string& control) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](const auto& kv) { return kv.second.control == control; });
}

void Tweens::frame() {
  if (tweens_.empty()) return;
  // Finish callbacks may start or stop tweens: walk the ids present now, looking each up again.
  std::vector<TweenId> ids;
  ids.reserve(tweens_.size());
  for (const auto& kv : tweens_) ids.push_back(kv.first);
  const double now = scheduler_.now_ms();
  for (TweenId id : ids) {
    auto it = tweens_.find(id);
    if (it == tweens_.end()) continue;
    Tween& tw = it->second;
    Control* c = stage_.find(tw.control);
    if (c == nullptr) {  // the control went away: nothing left to move
      tweens_.erase(it);
      continue;
    }
    const double elapsed = now - tw.start_ms;
    if (elapsed >= tw.duration_ms) {
      write(*c, tw.prop, tw.to);
      // The callback is moved out and the entry erased before the call, because the callback may
      // change the map and leave `tw` dangling. Inside it, running(id) is already false, and a
      // tween it starts first moves on the next frame.
      std::function<void()> done = std::move(tw.on_finish);
      tweens_.erase(it);
      if (done) done();
    } else {
      // From 10 to 110 with StrongOut, half the duration gives ease 0.96875 and writes 106.875.
      write(*c, tw.prop, tw.from + (tw.to - tw.from) * ease(tw.ease, elapsed / tw.duration_ms));
    }
  }
  // Checked after the callbacks, so a tween started by one keeps the frames coming.
  scheduler_.set_frame_active(frame_id_, !tweens_.empty());
}

}  // namespace jr::platform

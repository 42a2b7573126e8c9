// Eased animation of a control's x or y between two values over a duration, on the scheduler's
// frames. A tween writes its property at every frame and the exact end value at its end, then
// calls its finish callback.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/scheduler.h"
#include "platform/stage.h"

namespace jr::platform {

enum class Ease { StrongOut, ElasticOut, None };
enum class Property { X, Y };

// The curves on t in [0, 1]: StrongOut is the quintic ease-out 1 - (1 - t)^5; ElasticOut
// overshoots and settles (amplitude 1, period 0.3 of the duration).
double ease(Ease e, double t);

using TweenId = uint64_t;

class Tweens {
 public:
  Tweens(Scheduler& scheduler, Stage& stage);
  ~Tweens();

  // Starts at once: the property takes `from` now. A new tween on the same control and property
  // replaces a running one (the old one stops without its finish callback).
  TweenId start(const std::string& control, Property p, double from, double to, double duration_s,
                Ease ease, std::function<void()> on_finish = {});
  void stop(TweenId id);  // stays where it is, no finish callback
  bool running(TweenId id) const;
  bool any_running(const std::string& control) const;
  bool moving() const { return !tweens_.empty(); }  // any tween running

 private:
  struct Tween {
    std::string control;
    Property prop;
    double from, to, start_ms, duration_ms;
    Ease ease;
    std::function<void()> on_finish;
  };

 public:
  // The running tweens as they are now, for a harness that sets the app back to a moment it
  // saved (with the scheduler's copy of the same moment, which holds their frame callback).
  struct Saved {
    TweenId next_id = 1;
    std::map<TweenId, Tween> tweens;
  };
  Saved save() const { return {next_id_, tweens_}; }
  void restore(const Saved& saved) {
    next_id_ = saved.next_id;
    tweens_ = saved.tweens;
  }

 private:
  void frame();
  Scheduler& scheduler_;
  Stage& stage_;
  FrameId frame_id_;
  TweenId next_id_ = 1;
  std::map<TweenId, Tween> tweens_;
};

}  // namespace jr::platform

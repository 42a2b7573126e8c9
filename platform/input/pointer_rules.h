// The pointer rules of every platform: raw pointer strokes and keys in stage coordinates become
// the app's press / lift / slide-off / tap / swipe / drag / focus / key events (input.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input.h"
#include "platform/stage.h"

namespace jr::platform {

// The swipe recogniser: a stroke counts as a swipe when it travels at least kSwipeMinDistance
// stage pixels along one axis, at least kSwipeAxisRatio times its travel on the other axis,
// within kSwipeMaxMs. Anything else is no swipe.
constexpr double kSwipeMinDistance = 40;
constexpr double kSwipeAxisRatio = 2;
constexpr double kSwipeMaxMs = 700;
// A stroke on no control that moves less than this (and is no swipe) is still a tap.
constexpr double kTapSlop = 10;

struct SwipeResult {
  bool swipe = false;
  SwipeDirection direction = SwipeDirection::Left;
};
SwipeResult recognise_swipe(double dx, double dy, double duration_ms);

// Controls drawn over the app by a stand-in (an SDK dialog, an advert): taps on them go to the
// overlay, and while one is open the app beneath gets no touches, swipes or keys.
class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual bool open() const = 0;
  virtual bool owns(const std::string& control) const = 0;
  virtual void on_tap(const std::string& control) = 0;
};

struct StagePoint {
  double x = 0, y = 0;
};

// Where a person would touch a control: the centre of the part of its box on the stage when it
// is the topmost control that takes touches there, else the first such point of a 5 x 5 grid
// over that part (middle rows and columns first). nullopt when no point of it can be touched:
// absent, hidden, taking no touches, covered, or off the stage. why (when given) then says which.
std::optional<StagePoint> touch_point(const Stage& stage, std::string_view name,
                                      std::string* why = nullptr);
// A point of the stage where no control takes touches (a tap there is a tap on the screen
// alone), nullopt when every point of a 16 x 24 grid is taken.
std::optional<StagePoint> empty_point(const Stage& stage);

// One sample of a stroke: a stage point and its time.
struct StrokeSample {
  double x = 0, y = 0, t_ms = 0;
};
// A straight stroke from (x, y) by (dx, dy) over ms: the down point, `steps` moves evenly
// spaced in place and time (the last one at the end point), the up point at t0 + ms.
std::vector<StrokeSample> straight_stroke(double x, double y, double dx, double dy, double t0_ms,
                                          double ms, int steps = 10);

// A finger is wider than a mouse: a control's touch area is its box grown about its centre to at
// least min_size on each side (the look stays as laid out). touch_target: the topmost visible
// control that takes touches under the point (Stage::hit_test); else, when min_size > 0, of the
// controls whose touch areas hold the point, the one whose own box is nearest (ties: the upper).
struct TouchBox {
  double x = 0, y = 0, width = 0, height = 0;
  bool contains(double px, double py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};
TouchBox touch_box(const Control& c, double min_size);
Control* touch_target(Stage& stage, double x, double y, double min_size);

// The rules, one object per stage. Contract:
//
// - Input: pointer_down / pointer_move / pointer_up with stage coordinates and the time in ms of
//   any steady clock (the same clock for one stroke); pointer_cancel when the platform takes the
//   stroke away (a touch cancelled, the window lost). Keys and text for the focused input.
//   One pointer: a down while a stroke is under way is ignored, as are moves and ups without one.
//   Every call runs on the app's thread and delivers its events before it returns.
// - The target of a stroke is the topmost visible control that takes touches at the down point
//   (Stage::hit_test), or with a touch size set, touch_target's; the stroke slides off when it
//   leaves the target's touch area. When an overlay is open, a stroke whose target the overlay does
//   not own touches nothing at all; one whose target it owns is the overlay's: lifted on the same
//   control it is one Overlay::on_tap, and the app hears nothing of it.
// - Focus: a down on an input control focuses it (on_focus_in, and the focus hook); a down
//   anywhere else takes the focus away (on_focus_out).
// - Press: the down gives on_press(target). A pressed twin, the control named target + "_click"
//   or target + "_mouseover" that the press handler has just shown (visible and taking touches
//   after on_press, not before), becomes the stroke's target from then on, as the finger is now
//   on it.
// - Drag: when the handler reports drag_under_way() right after on_press, the stroke is a drag.
//   A drag is never a swipe.
// - Moves: every move of an app stroke gives on_pointer_move. The first move (or the up) outside
//   the target's box, or after the target was hidden or removed, gives on_slide_off(target) once;
//   the stroke is then no tap, even when the finger comes back.
// - Up: on_pointer_up first (a drag ends there), then, on the target not slid off, on_lift,
//   on_tap and on_screen_tap of the target, or on_slide_off(target) when the stroke is a swipe
//   or an overlay opened during the stroke. A stroke on no control that is no swipe and stayed
//   within kTapSlop of its down point gives on_screen_tap(""). Last, a swipe (recognise_swipe over
//   the stroke's travel and time) gives on_swipe, unless the stroke is a drag or an overlay is
//   open.
// - pointer_cancel ends an app stroke with on_pointer_up at its last point and on_slide_off of
//   a target not slid off; no tap, no swipe.
// - Keys (text_typed, key) go to the focused input while no overlay is open: text_typed types
//   each code point through the control's filter (text_input.h) and then gives on_key with its
//   code; key(8) erases the last character first. Arrows are swipes while no input has focus.
class PointerRules {
 public:
  explicit PointerRules(Stage& stage, InputHandler* handler = nullptr)
      : stage_(stage), app_(handler) {}

  // The app's handler; nullptr drops every event (before the app exists, after it ended).
  void set_handler(InputHandler* handler) { app_ = handler; }
  void add_overlay(Overlay* overlay) { overlays_.push_back(overlay); }
  // Called with the focused control ("" for none) when the focus changes: the desktop starts and
  // stops text input, the web shows and hides the keyboard.
  void set_focus_hook(std::function<void(const std::string&)> hook) {
    focus_hook_ = std::move(hook);
  }

  void pointer_down(double x, double y, double t_ms);
  void pointer_move(double x, double y, double t_ms);
  void pointer_up(double x, double y, double t_ms);
  void pointer_cancel();
  bool pointer_is_down() const { return stroke_ != Stroke::None; }
  // The least touch area, in stage units (0, the default: the boxes as laid out).
  void set_min_touch_size(double stage_units) { min_touch_ = stage_units; }

  void text_typed(const std::string& utf8);
  void key(int code);            // 13 Enter, 8 backspace, other codes as they come
  void arrow(SwipeDirection d);  // arrow keys: a swipe when no input has focus
  // A swipe that is no stroke (arrow keys, a driver's gesture): on_swipe unless an overlay is open.
  void swipe(SwipeDirection d);

  void focus(const std::string& control);  // "" removes focus
  const std::string& focused() const { return focused_; }
  bool overlay_open() const;
  // Whether an open overlay owns the control (its touches go to that overlay).
  bool overlay_owns(const std::string& control) const { return overlay_for(control) != nullptr; }

 private:
  enum class Stroke { None, Covered, Overlay, App };

 public:
  // The stroke under way, the focus and the touch size as they are now, for a harness that
  // sets the app back to a moment it saved; the stage, handler, overlays and hook stay.
  struct Saved {
    Stroke stroke = Stroke::None;
    double min_touch = 0;
    std::string target;
    bool slid_off = false, drag = false;
    double down_x = 0, down_y = 0, down_t = 0, last_x = 0, last_y = 0;
    std::string focused;
  };
  Saved save() const {
    return {stroke_, min_touch_, target_, slid_off_, drag_,   down_x_,
            down_y_, down_t_,    last_x_, last_y_,   focused_};
  }
  void restore(const Saved& s) {
    stroke_ = s.stroke;
    min_touch_ = s.min_touch;
    target_ = s.target;
    slid_off_ = s.slid_off;
    drag_ = s.drag;
    down_x_ = s.down_x;
    down_y_ = s.down_y;
    down_t_ = s.down_t;
    last_x_ = s.last_x;
    last_y_ = s.last_y;
    focused_ = s.focused;
  }

 private:
  Overlay* overlay_for(const std::string& control) const;
  bool off_target(double x, double y) const;
  void slide_off();

  Stage& stage_;
  InputHandler* app_;
  std::vector<Overlay*> overlays_;
  std::function<void(const std::string&)> focus_hook_;
  Stroke stroke_ = Stroke::None;
  double min_touch_ = 0;
  std::string target_;  // the control the stroke is on, "" when none
  bool slid_off_ = false;
  bool drag_ = false;
  double down_x_ = 0, down_y_ = 0, down_t_ = 0, last_x_ = 0, last_y_ = 0;
  std::string focused_;
};

// Drivers' gestures through the rules (scripts, tests, benchmarks). tap_control puts the finger
// down and up at touch_point(name) at t_ms; false (with why) when the control cannot be touched.
bool tap_control(PointerRules& rules, const Stage& stage, std::string_view name, double t_ms,
                 std::string* why = nullptr);
// Plays a stroke: down at the first sample, a move at each inner one, up at the last.
void play_stroke(PointerRules& rules, const std::vector<StrokeSample>& stroke);

}  // namespace jr::platform

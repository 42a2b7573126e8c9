// The pointer rules shared by the simulator, the desktop and the web: what is a press, a tap,
// a slide-off, a swipe or a drag, and who gets a stroke while an overlay is open.
#include "platform/input/pointer_rules.h"

#include <algorithm>
#include <cmath>

#include "platform/input/text_input.h"

namespace jr::platform {

// A stroke lasting exactly kSwipeMaxMs still counts. The longer axis must reach the minimum
// distance and outweigh the other by kSwipeAxisRatio; a stroke that passes neither test is no
// swipe, and its direction must not be read.
SwipeResult recognise_swipe(double dx, double dy, double duration_ms) {
  SwipeResult r;
  if (duration_ms > kSwipeMaxMs) return r;
  const double ax = std::fabs(dx), ay = std::fabs(dy);
  if (ax >= kSwipeMinDistance && ax >= kSwipeAxisRatio * ay) {
    r.swipe = true;
    r.direction = dx < 0 ? SwipeDirection::Left : SwipeDirection::Right;
  } else if (ay >= kSwipeMinDistance && ay >= kSwipeAxisRatio * ax) {
    r.swipe = true;
    r.direction = dy < 0 ? SwipeDirection::Up : SwipeDirection::Down;
  }
  return r;
}

// Grows a small control evenly about its centre and leaves a large one as it is. With min_size 44,
// a control 10 wide at x 100 gets x = 100 - 17 = 83 and width 44.
TouchBox touch_box(const Control& c, double min_size) {
  TouchBox b{c.x, c.y, c.right() - c.x, c.bottom() - c.y};
  if (b.width < min_size) {
    b.x -= (min_size - b.width) / 2;
    b.width = min_size;
  }
  if (b.height < min_size) {
    b.y -= (min_size - b.height) / 2;
    b.height = min_size;
  }
  return b;
}

Control* touch_target(Stage& stage, double x, double y, double min_size) {
  // A direct hit wins over any enlarged box, so a small control's margin never takes a touch from
  // a neighbour that is really under the finger.
  if (Control* hit = stage.hit_test(x, y)) return hit;
  if (min_size <= 0) return nullptr;
  Control* best = nullptr;
  double best_d = 0;
  for (size_t i = stage.size(); i-- > 0;) {  // from the top: the upper wins a tie
    Control& c = stage.at(i);
    if (!c.visible || !c.takes_touches || !touch_box(c, min_size).contains(x, y)) continue;
    // The distance runs to the control's real box, not the enlarged one, and is 0 along an axis
    // where the point lies within it. A point 3 left of and 4 above a corner gives 9 + 16 = 25;
    // squares are enough for comparing.
    const double dx = std::max({c.x - x, 0.0, x - c.right()});
    const double dy = std::max({c.y - y, 0.0, y - c.bottom()});
    const double d = dx * dx + dy * dy;
    if (best == nullptr || d < best_d) {
      best = &c;
      best_d = d;
    }
  }
  return best;
}

namespace {

const Control* topmost_at(const Stage& stage, double x, double y) {
  return const_cast<Stage&>(stage).hit_test(x, y);
}

// Splits UTF-8 text into its code points' byte sequences (a malformed byte stands alone).
std::vector<std::string> code_points(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. Anything that is no lead byte
    // counts as one, so the loop always moves on.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text is taken byte by byte.
    if (i + n > s.size()) n = 1;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// `cp` must not be empty. The masks strip the UTF-8 marker bits: for C3 A9, (3 << 6) | 41 = 233. A
// single byte gives its own value.
int code_of(const std::string& cp) {
  auto b = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(cp[i])); };
  switch (cp.size()) {
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default:
      return b(0);
  }
}

bool touchable(const Control* c) {
  return c != nullptr && c->visible && c->takes_touches;
}

}  // namespace

// Finds a point where hit_test gives this very control, so that a stroke there reaches it and not
// something on top. `why` is written only on refusal and may be null.
std::optional<StagePoint> touch_point(const Stage& stage, std::string_view name, std::string* why) {
  auto refuse = [&](const std::string& reason) -> std::optional<StagePoint> {
    if (why) *why = reason;
    return std::nullopt;
  };
  const std::string n(name);
  const Control* c = stage.find(name);
  if (c == nullptr) return refuse("there is no control named " + n);
  if (!c->visible) return refuse(n + " is hidden");
  if (!c->takes_touches) return refuse(n + " takes no touches");
  // The part of the box on the stage is what a person sees of it.
  const double left = std::max(c->x, 0.0), right = std::min(c->right(), stage.width());
  const double top = std::max(c->y, 0.0), bottom = std::min(c->bottom(), stage.height());
  const Control* cover = nullptr;
  if (left < right && top < bottom) {
    // 25 points are tried, the centre first, so a partly covered control can still be touched on a
    // free part.
    for (double fy : {0.5, 0.3, 0.7, 0.1, 0.9}) {
      for (double fx : {0.5, 0.3, 0.7, 0.1, 0.9}) {
        const double x = left + (right - left) * fx, y = top + (bottom - top) * fy;
        const Control* hit = topmost_at(stage, x, y);
        if (hit == c) return StagePoint{x, y};
        // The first control found in the way is kept, to be named in the refusal.
        if (cover == nullptr) cover = hit;
      }
    }
  }
  if (cover == nullptr) return refuse(n + " lies off the stage");
  return refuse(n + " is covered by " + cover->name);
}

// Tries the centres of a grid of 16 by 24 cells, row by row from the top; nullopt when each centre
// hits a control.
std::optional<StagePoint> empty_point(const Stage& stage) {
  for (int j = 0; j < 24; ++j) {
    for (int i = 0; i < 16; ++i) {
      const double x = (i + 0.5) * stage.width() / 16, y = (j + 0.5) * stage.height() / 24;
      if (topmost_at(stage, x, y) == nullptr) return StagePoint{x, y};
    }
  }
  return std::nullopt;
}

std::vector<StrokeSample> straight_stroke(double x, double y, double dx, double dy, double t0_ms,
                                          double ms, int steps) {
  std::vector<StrokeSample> out;
  out.push_back({x, y, t0_ms});
  // At least one step, which also keeps the division below from dividing by zero.
  if (steps < 1) steps = 1;
  for (int k = 1; k <= steps; ++k) {
    const double f = static_cast<double>(k) / steps;
    out.push_back({x + dx * f, y + dy * f, t0_ms + ms * f});
  }
  // The end appears twice because play_stroke turns the last sample into the release: the final
  // move arrives there first. Four steps over dx 100 give moves at 25, 50, 75 and 100, then the
  // release at 100.
  out.push_back({x + dx, y + dy, t0_ms + ms});
  return out;
}

Overlay* PointerRules::overlay_for(const std::string& control) const {
  for (Overlay* o : overlays_)
    if (o->open() && o->owns(control)) return o;
  return nullptr;
}

bool PointerRules::overlay_open() const {
  for (Overlay* o : overlays_)
    if (o->open()) return true;
  return false;
}

void PointerRules::focus(const std::string& control) {
  // Focusing the same control again sends no events.
  if (control == focused_) return;
  const std::string old = focused_;
  // The new focus is stored before the hook and the app are told, so a handler that asks for it
  // sees the new one.
  focused_ = control;
  if (focus_hook_) focus_hook_(focused_);
  if (app_ == nullptr) return;
  if (!old.empty()) app_->on_focus_out(old);
  if (!control.empty()) app_->on_focus_in(control);
}

// Tests the same enlarged box that touch_target uses, so a press in a small control's margin does
// not count as having left it. A control that was hidden or removed during the stroke counts as
// left.
bool PointerRules::off_target(double x, double y) const {
  const Control* c = stage_.find(target_);
  return c == nullptr || !c->visible || !touch_box(*c, min_touch_).contains(x, y);
}

void PointerRules::slide_off() {
  // Set before the call and cleared only by the next pointer_down: a stroke slides off once, and
  // coming back does not restore the tap.
  slid_off_ = true;
  if (app_ != nullptr) app_->on_slide_off(target_);
}

void PointerRules::pointer_down(double x, double y, double t_ms) {
  // One stroke at a time: a second press before the release is ignored.
  if (stroke_ != Stroke::None) return;
  slid_off_ = false;
  drag_ = false;
  down_x_ = last_x_ = x;
  down_y_ = last_y_ = y;
  down_t_ = t_ms;
  const Control* hit = touch_target(stage_, x, y, min_touch_);
  target_ = hit != nullptr ? hit->name : "";
  if (overlay_open()) {
    // Fixed for the whole stroke. A press outside the open overlay stays Covered even if the
    // overlay closes before the release, so the app never sees half a stroke.
    stroke_ = overlay_for(target_) != nullptr ? Stroke::Overlay : Stroke::Covered;
    if (stroke_ == Stroke::Covered) target_.clear();  // the dialog covers the app
    return;
  }
  stroke_ = Stroke::App;
  if (app_ == nullptr) return;
  // A press on anything but an input, empty stage included, takes the focus away, and the focus
  // events come before on_press.
  focus(hit != nullptr && hit->kind == ControlKind::Input ? hit->name : std::string());
  if (target_.empty()) return;
  std::vector<std::string> twins;
  for (const char* suffix : {"_click", "_mouseover"}) {
    const std::string twin = target_ + suffix;
    // Only twins that cannot be touched yet are noted, so that after on_press it is clear which
    // ones the press itself brought up.
    if (!touchable(stage_.find(twin))) twins.push_back(twin);
  }
  const std::string pressed = target_;
  app_->on_press(pressed);
  for (const std::string& twin : twins) {
    // The rest of the stroke belongs to the twin now shown in the pressed control's place;
    // otherwise hiding the pressed control would read as a slide-off. If both appear, the
    // _mouseover one is taken.
    if (touchable(stage_.find(twin))) target_ = twin;
  }
  drag_ = app_->drag_under_way();
}

void PointerRules::pointer_move(double x, double y, double t_ms) {
  (void)t_ms;
  if (stroke_ == Stroke::None) return;
  last_x_ = x;
  last_y_ = y;
  if (stroke_ == Stroke::Overlay) {
    // Overlays get no slide-off event; the flag only stops the tap at release.
    if (off_target(x, y)) slid_off_ = true;
    return;
  }
  if (stroke_ != Stroke::App || app_ == nullptr) return;
  app_->on_pointer_move(x, y);
  if (!target_.empty() && !slid_off_ && off_target(x, y)) slide_off();
}

void PointerRules::pointer_up(double x, double y, double t_ms) {
  const Stroke stroke = stroke_;
  // The stroke ends before any handler runs, so a handler may start a new one; the local copy
  // decides what follows here.
  stroke_ = Stroke::None;
  if (stroke == Stroke::None || stroke == Stroke::Covered) return;
  if (stroke == Stroke::Overlay) {
    Overlay* o = overlay_for(target_);
    if (o != nullptr && !slid_off_ && !off_target(x, y)) o->on_tap(target_);
    return;
  }
  if (app_ == nullptr) return;
  app_->on_pointer_up(x, y);
  // Asked after on_pointer_up, so an overlay opened by the press, by the drag or just now turns
  // the tap into a slide-off and stops the swipe.
  const bool covered = overlay_open();
  const SwipeResult sw = recognise_swipe(x - down_x_, y - down_y_, t_ms - down_t_);
  // A drag gives no on_swipe, but sw.swipe alone still rules out the tap below: a fast drag that
  // ends on its own control slides off.
  const bool is_swipe = sw.swipe && !drag_ && !covered;
  // A copy, since a handler that starts a new stroke would change target_ between the three calls.
  const std::string target = target_;
  if (!target.empty() && !slid_off_) {
    if (off_target(x, y) || sw.swipe || covered) {
      slide_off();  // a stroke across a control is no press on it
    } else {
      app_->on_lift(target);
      app_->on_tap(target);
      app_->on_screen_tap(target);
    }
  } else if (target.empty() && !sw.swipe && !covered &&
             std::hypot(x - down_x_, y - down_y_) <= kTapSlop) {
    app_->on_screen_tap("");
  }
  // Comes last, so the app has let go of the pressed control before the swipe acts.
  if (is_swipe) app_->on_swipe(Swipe{sw.direction});
}

void PointerRules::pointer_cancel() {
  const Stroke stroke = stroke_;
  stroke_ = Stroke::None;
  if (stroke != Stroke::App || app_ == nullptr) return;
  // A cancelled stroke has no position of its own; the last known one lets the app end a drag. No
  // tap or swipe follows.
  app_->on_pointer_up(last_x_, last_y_);
  if (!target_.empty() && !slid_off_) slide_off();
}

void PointerRules::swipe(SwipeDirection d) {
  if (overlay_open() || app_ == nullptr) return;
  app_->on_swipe(Swipe{d});
}

void PointerRules::text_typed(const std::string& utf8) {
  if (focused_.empty() || overlay_open() || app_ == nullptr) return;
  Control* c = stage_.find(focused_);
  if (c == nullptr) return;
  // The app hears of each code point after type_into has dealt with it, whether or not the
  // control's rules let it in.
  for (const std::string& cp : code_points(utf8)) {
    type_into(*c, cp);
    app_->on_key(focused_, code_of(cp));
  }
}

void PointerRules::key(int code) {
  if (focused_.empty() || overlay_open() || app_ == nullptr) return;
  Control* c = stage_.find(focused_);
  if (c == nullptr) return;
  // The text is shortened before the app is told; other codes, such as 13, leave it unchanged.
  if (code == 8) backspace(*c);
  app_->on_key(focused_, code);
}

void PointerRules::arrow(SwipeDirection d) {
  if (!focused_.empty()) return;  // arrows move the caret's world, not the jokes
  swipe(d);
}

// Press and release share one point and one time, so the stroke has no length to make a swipe.
// Call it between strokes: with one under way the press is ignored and the release ends that
// stroke. True means the stroke was played, not that the app got a tap.
bool tap_control(PointerRules& rules, const Stage& stage, std::string_view name, double t_ms,
                 std::string* why) {
  const auto p = touch_point(stage, name, why);
  if (!p) return false;
  rules.pointer_down(p->x, p->y, t_ms);
  rules.pointer_up(p->x, p->y, t_ms);
  return true;
}

void play_stroke(PointerRules& rules, const std::vector<StrokeSample>& stroke) {
  if (stroke.empty()) return;
  rules.pointer_down(stroke.front().x, stroke.front().y, stroke.front().t_ms);
  // The first and last samples are the press and the release, so only those between are moves; a
  // single sample serves as both.
  for (size_t k = 1; k + 1 < stroke.size(); ++k)
    rules.pointer_move(stroke[k].x, stroke[k].y, stroke[k].t_ms);
  rules.pointer_up(stroke.back().x, stroke.back().y, stroke.back().t_ms);
}

}  // namespace jr::platform

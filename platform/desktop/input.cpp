// Pointer and key routing for the desktop. The rules (what is a tap, a slide-off, a swipe)
// are plain functions of stage coordinates, so tests drive them without a window.
#include "platform/desktop/input.h"

#include <cmath>

#include "platform/text_input.h"

namespace jr::platform::desktop {

SwipeResult recognise_swipe(double dx, double dy, double duration_ms) {
  SwipeResult r;
  if (duration_ms > kSwipeMaxMs) return r;
  double ax = std::fabs(dx), ay = std::fabs(dy);
  if (ax >= kSwipeMinDistance && ax >= kSwipeAxisRatio * ay) {
    r.swipe = true;
    r.direction = dx < 0 ? SwipeDirection::Left : SwipeDirection::Right;
  } else if (ay >= kSwipeMinDistance && ay >= kSwipeAxisRatio * ax) {
    r.swipe = true;
    r.direction = dy < 0 ? SwipeDirection::Up : SwipeDirection::Down;
  }
  return r;
}

namespace {
// Splits UTF-8 text into its code points' byte sequences (a malformed byte stands alone).
std::vector<std::string> code_points(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) n = 1;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

int code_of(const std::string& cp) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(cp[i]); };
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
}  // namespace

Overlay* InputRouter::overlay_for(const std::string& control) const {
  for (Overlay* o : overlays_)
    if (o->open() && o->owns(control)) return o;
  return nullptr;
}

bool InputRouter::overlay_open() const {
  for (Overlay* o : overlays_)
    if (o->open()) return true;
  return false;
}

void InputRouter::focus(const std::string& control) {
  if (control == focused_) return;
  std::string old = focused_;
  focused_ = control;
  if (!old.empty()) app_->on_focus_out(old);
  if (!control.empty()) {
    SDL_StartTextInput();
    app_->on_focus_in(control);
  } else {
    SDL_StopTextInput();
  }
}

void InputRouter::pointer_down(double x, double y, double t_ms) {
  down_ = true;
  slid_off_ = false;
  down_x_ = x;
  down_y_ = y;
  down_t_ = t_ms;
  Control* hit = stage_.hit_test(x, y);
  pressed_ = hit ? hit->name : "";
  if (overlay_open()) {
    if (!overlay_for(pressed_)) pressed_.clear();  // the dialog covers the app
    return;
  }
  if (hit && hit->kind == ControlKind::Input)
    focus(hit->name);
  else if (!focused_.empty())
    focus("");
  if (!pressed_.empty()) app_->on_press(pressed_);
}

void InputRouter::pointer_move(double x, double y) {
  if (!down_) return;
  if (Overlay* o = overlay_for(pressed_)) {
    (void)o;
    const Control* c = stage_.find(pressed_);
    if (!c || !c->contains(x, y)) slid_off_ = true;
    return;
  }
  if (overlay_open()) return;
  app_->on_pointer_move(x, y);
  if (!pressed_.empty() && !slid_off_) {
    const Control* c = stage_.find(pressed_);
    if (!c || !c->visible || !c->contains(x, y)) {
      slid_off_ = true;
      app_->on_slide_off(pressed_);
    }
  }
}

void InputRouter::pointer_up(double x, double y, double t_ms) {
  if (!down_) return;
  down_ = false;
  std::string pressed = std::move(pressed_);
  pressed_.clear();
  if (Overlay* o = overlay_for(pressed)) {
    if (!slid_off_) o->on_tap(pressed);
    return;
  }
  if (overlay_open()) return;
  app_->on_pointer_up(x, y);
  SwipeResult sw = recognise_swipe(x - down_x_, y - down_y_, t_ms - down_t_);
  bool moved = std::hypot(x - down_x_, y - down_y_) > kTapSlop;
  if (!pressed.empty() && !slid_off_) {
    if (sw.swipe) {
      app_->on_slide_off(pressed);  // a stroke across a control is no press on it
    } else {
      app_->on_lift(pressed);
      deliver_tap(pressed);
    }
  } else if (pressed.empty() && !sw.swipe && !moved) {
    app_->on_screen_tap("");
  }
  if (sw.swipe) app_->on_swipe(Swipe{sw.direction});
}

void InputRouter::deliver_tap(const std::string& control) {
  app_->on_tap(control);
  app_->on_screen_tap(control);
}

bool InputRouter::tap(const std::string& control) {
  const Control* c = stage_.find(control);
  if (!c || !c->visible) return false;
  if (Overlay* o = overlay_for(control)) {
    o->on_tap(control);
    return true;
  }
  if (overlay_open()) return false;
  if (c->kind == ControlKind::Input)
    focus(control);
  else if (!focused_.empty())
    focus("");
  app_->on_press(control);
  // The pressed twin (shown by the press handler) receives the lift, as a finger would.
  std::string lifted = control;
  for (const char* suffix : {"_click", "_mouseover"}) {
    const Control* twin = stage_.find(control + suffix);
    if (twin && twin->visible && twin->takes_touches) lifted = twin->name;
  }
  app_->on_lift(lifted);
  deliver_tap(lifted);
  return true;
}

bool InputRouter::press(const std::string& control) {
  const Control* c = stage_.find(control);
  if (!c || !c->visible || overlay_open()) return false;
  app_->on_press(control);
  return true;
}

bool InputRouter::lift(const std::string& control) {
  const Control* c = stage_.find(control);
  if (!c || !c->visible) return false;
  if (Overlay* o = overlay_for(control)) {
    o->on_tap(control);
    return true;
  }
  if (overlay_open()) return false;
  app_->on_lift(control);
  deliver_tap(control);
  return true;
}

void InputRouter::swipe(SwipeDirection d) {
  if (overlay_open()) return;
  app_->on_swipe(Swipe{d});
}

void InputRouter::text_typed(const std::string& utf8) {
  if (focused_.empty() || overlay_open()) return;
  Control* c = stage_.find(focused_);
  if (!c) return;
  for (const std::string& cp : code_points(utf8)) {
    type_into(*c, cp);
    app_->on_key(focused_, code_of(cp));
  }
}

void InputRouter::key(int code) {
  if (focused_.empty() || overlay_open()) return;
  Control* c = stage_.find(focused_);
  if (!c) return;
  if (code == 8) backspace(*c);
  app_->on_key(focused_, code);
}

void InputRouter::arrow(SwipeDirection d) {
  if (!focused_.empty()) return;  // arrows move the caret's world, not the jokes
  swipe(d);
}

bool InputRouter::handle(const SDL_Event& e, const Mapper& map) {
  double now = static_cast<double>(SDL_GetTicks64());
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT)
        pointer_down(map.stage_x(e.button.x), map.stage_y(e.button.y), now);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        pointer_up(map.stage_x(e.button.x), map.stage_y(e.button.y), now);
      break;
    case SDL_MOUSEMOTION: {
      double x = map.stage_x(e.motion.x), y = map.stage_y(e.motion.y);
      pointer_move(x, y);
      // The pointer turns into a hand over controls that ask for it.
      static SDL_Cursor* hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
      static SDL_Cursor* arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
      const Control* over = stage_.hit_test(x, y);
      SDL_SetCursor(over && over->hand_pointer ? hand : arrow);
      break;
    }
    case SDL_TEXTINPUT:
      text_typed(e.text.text);
      break;
    case SDL_KEYDOWN:
      switch (e.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          key(13);
          break;
        case SDLK_BACKSPACE:
          key(8);
          break;
        case SDLK_LEFT:
          arrow(SwipeDirection::Left);
          break;
        case SDLK_RIGHT:
          arrow(SwipeDirection::Right);
          break;
        case SDLK_UP:
          arrow(SwipeDirection::Up);
          break;
        case SDLK_DOWN:
          arrow(SwipeDirection::Down);
          break;
        default:
          break;
      }
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised_) {
        minimised_ = true;
        app_->on_deactivate();
      } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && minimised_) {
        minimised_ = false;
        app_->on_invoke({});
      }
      break;
    default:
      break;
  }
  return true;
}

}  // namespace jr::platform::desktop

// The app's input vocabulary: what the platform (simulator, desktop or web) delivers to the app.
// Every call arrives on the app's one thread, one at a time, each running to its end.
#pragma once

#include <string>
#include <vector>

namespace jr::platform {

enum class SwipeDirection { Left, Right, Up, Down };

// A swipe as the app sees it: one direction on one axis. offset_x is -1 for a swipe to the
// left, +1 to the right, 0 for a vertical swipe; offset_y likewise (-1 up, +1 down).
struct Swipe {
  SwipeDirection direction;
  int offset_x() const {
    return direction == SwipeDirection::Left ? -1 : direction == SwipeDirection::Right ? 1 : 0;
  }
  int offset_y() const {
    return direction == SwipeDirection::Up ? -1 : direction == SwipeDirection::Down ? 1 : 0;
  }
};

// Implemented by the app. A touch on a control gives, in this order: on_press when the finger
// goes down on it; then either on_lift (the finger comes up on the same control) followed by
// on_tap(control) and on_screen_tap(control), or on_slide_off (the finger left it). A tap
// where no control takes touches gives on_screen_tap("") alone. on_pointer_move / on_pointer_up
// follow the pointer anywhere on the stage while a drag is under way (stage coordinates).
// The rules of strokes, swipes and overlays are in pointer_rules.h.
class InputHandler {
 public:
  virtual ~InputHandler() = default;
  virtual void on_press(const std::string& control) = 0;
  virtual void on_lift(const std::string& control) = 0;
  virtual void on_slide_off(const std::string& control) = 0;
  virtual void on_tap(const std::string& control) = 0;         // the control's own tap handler
  virtual void on_screen_tap(const std::string& control) = 0;  // the screen-wide handler, after
  virtual void on_swipe(Swipe swipe) = 0;
  virtual void on_pointer_move(double x, double y) = 0;
  virtual void on_pointer_up(double x, double y) = 0;
  // True while a drag that a press started is under way: asked right after on_press, it makes
  // the stroke a drag, which is never also a swipe.
  virtual bool drag_under_way() const { return false; }
  virtual void on_focus_in(const std::string& control) = 0;
  virtual void on_focus_out(const std::string& control) = 0;
  // A key pressed in an input control; the text it typed (already filtered by the control's
  // allowed set and length, see text_input.h) is in the control when this arrives.
  virtual void on_key(const std::string& control, int char_code) = 0;
  // Lifecycle: the app was launched or invoked again (args: launch arguments, e.g. a link);
  // the app left the foreground.
  virtual void on_invoke(const std::vector<std::string>& args) = 0;
  virtual void on_deactivate() = 0;
};

// The app's input before the controller exists (or when it cannot be built): nothing happens.
// Every platform routes its input here until the controller takes over.
class IdleHandler : public InputHandler {
 public:
  void on_press(const std::string&) override {}
  void on_lift(const std::string&) override {}
  void on_slide_off(const std::string&) override {}
  void on_tap(const std::string&) override {}
  void on_screen_tap(const std::string&) override {}
  void on_swipe(Swipe) override {}
  void on_pointer_move(double, double) override {}
  void on_pointer_up(double, double) override {}
  void on_focus_in(const std::string&) override {}
  void on_focus_out(const std::string&) override {}
  void on_key(const std::string&, int) override {}
  void on_invoke(const std::vector<std::string>&) override {}
  void on_deactivate() override {}
};

}  // namespace jr::platform

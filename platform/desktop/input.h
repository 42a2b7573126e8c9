// Turns the desktop's raw input (SDL mouse, touch, keys, text, window events) into the app's
// vocabulary: press/lift/slide-off on the topmost control, taps, swipes, drags, focus, keys.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/stage.h"

namespace jr::platform::desktop {

// Controls drawn over the app by a stand-in (the SDK dialogs): taps on them go to the overlay,
// and while one is open the app beneath gets no input.
class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual bool open() const = 0;
  virtual bool owns(const std::string& control) const = 0;
  virtual void on_tap(const std::string& control) = 0;
};

// The swipe recogniser: a stroke counts as a swipe when it travels at least kSwipeMinDistance
// stage pixels along one axis, at least kSwipeAxisRatio times its travel on the other axis,
// within kSwipeMaxMs. Anything else is no swipe.
constexpr double kSwipeMinDistance = 40;
constexpr double kSwipeAxisRatio = 2;
constexpr double kSwipeMaxMs = 700;
// A press that moves less than this is still a tap (hand tremor, touch noise).
constexpr double kTapSlop = 10;

struct SwipeResult {
  bool swipe = false;
  SwipeDirection direction = SwipeDirection::Left;
};
SwipeResult recognise_swipe(double dx, double dy, double duration_ms);

class InputRouter {
 public:
  InputRouter(Stage& stage, InputHandler& app) : stage_(stage), app_(&app) {}

  void set_handler(InputHandler& app) { app_ = &app; }
  void add_overlay(Overlay* o) { overlays_.push_back(o); }

  // Pointer in stage coordinates; t_ms from any steady clock.
  void pointer_down(double x, double y, double t_ms);
  void pointer_move(double x, double y);
  void pointer_up(double x, double y, double t_ms);

  // Keys and text for the focused input.
  void text_typed(const std::string& utf8);
  void key(int code);            // 13 Enter, 8 backspace, other codes as they come
  void arrow(SwipeDirection d);  // arrow keys act as swipes when no input has focus

  void focus(const std::string& control);  // "" removes focus
  const std::string& focused() const { return focused_; }

  // Direct actions on a named control (the script runner's tap / press / lift), through the
  // same routing as a pointer: overlays first, then the app.
  bool tap(const std::string& control);
  bool press(const std::string& control);
  bool lift(const std::string& control);
  void swipe(SwipeDirection d);

  // Handles one SDL event; map converts window pixels to stage coordinates.
  struct Mapper {
    virtual ~Mapper() = default;
    virtual double stage_x(double wx) const = 0;
    virtual double stage_y(double wy) const = 0;
  };
  // Returns false for SDL_QUIT.
  bool handle(const SDL_Event& e, const Mapper& map);

 private:
  Overlay* overlay_for(const std::string& control) const;
  bool overlay_open() const;
  void deliver_tap(const std::string& control);

  Stage& stage_;
  InputHandler* app_;
  std::vector<Overlay*> overlays_;
  bool down_ = false;
  std::string pressed_;  // the control pressed, "" when none
  bool slid_off_ = false;
  double down_x_ = 0, down_y_ = 0, down_t_ = 0;
  std::string focused_;
  bool minimised_ = false;
};

}  // namespace jr::platform::desktop

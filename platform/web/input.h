// Turns the page's raw input (pointer events of touch and mouse on the canvas, the on-screen
// keyboard through a hidden text field, a hardware keyboard, the page hidden and shown) into
// calls of the shared pointer rules (platform/input/pointer_rules.h) and keyboard focus.
#pragma once

#include <functional>
#include <string>

#include "platform/input/input.h"
#include "platform/input/keyboard_focus.h"
#include "platform/input/pointer_rules.h"
#include "platform/viewport.h"

namespace jr::platform::web {

class WebInput {
 public:
  // viewport: where the stage is on the canvas (canvas pixels); the page reports CSS pixels
  // and the device pixel ratio. on_gesture runs on each touch first (the sound context may
  // only start inside a user gesture); on_shown when the page is visible again.
  WebInput(Stage& stage, PointerRules& rules, InputHandler& app,
           std::function<const Viewport&()> viewport, std::function<void()> on_gesture,
           std::function<void()> on_shown);
  ~WebInput();
  WebInput(const WebInput&) = delete;
  WebInput& operator=(const WebInput&) = delete;

  void set_handler(InputHandler& app) { app_ = &app; }

  // From the page's script: kind 0 down, 1 move, 2 up, 3 cancel; x, y in canvas pixels.
  void on_pointer(int kind, double x, double y, double t_ms);
  void on_text(const std::string& utf8);
  void on_key(int code);  // from the on-screen keyboard: 13 Enter, 8 backspace
  // A hardware keyboard outside a text field (DOM key codes): Tab, Enter, Space, Backspace and
  // the arrows through the shared keyboard focus (platform/input/keyboard_focus.h).
  void on_nav_key(int code, bool shift, double t_ms);
  void on_visibility(bool visible);

 private:
  PointerRules& rules_;
  KeyboardFocus keys_;
  InputHandler* app_;
  std::function<const Viewport&()> viewport_;
  std::function<void()> on_gesture_, on_shown_;
  bool hidden_ = false;
};

}  // namespace jr::platform::web

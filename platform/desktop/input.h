// Turns the desktop's raw input (SDL mouse, keys, text, window events) into calls of the shared
// pointer rules (platform/input/pointer_rules.h) in stage coordinates; the rules make the app's
// events.
#pragma once

#include <SDL.h>

#include "platform/input/input.h"
#include "platform/input/keyboard_focus.h"
#include "platform/input/pointer_rules.h"
#include "platform/stage.h"

namespace jr::platform::desktop {

class SdlInput {
 public:
  // Window pixels to stage coordinates.
  struct Mapper {
    virtual ~Mapper() = default;
    virtual double stage_x(double wx) const = 0;
    virtual double stage_y(double wy) const = 0;
  };

  // Text input (SDL's IME) is on only while an input control has the focus.
  SdlInput(Stage& stage, PointerRules& rules, InputHandler& app);

  // Minimise and restore reach this handler as deactivate and invoke.
  void set_handler(InputHandler& app) { app_ = &app; }

  // Handles one SDL event; returns false for SDL_QUIT.
  bool handle(const SDL_Event& e, const Mapper& map);

 private:
  Stage& stage_;
  PointerRules& rules_;
  KeyboardFocus keys_;
  InputHandler* app_;
  bool minimised_ = false;
};

}  // namespace jr::platform::desktop

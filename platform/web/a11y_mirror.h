// The web app for screen readers: an off-screen mirror of the stage (real buttons and a text
// box named as the controls are, in keyboard order, following the focus ring) and a live region
// that reads out the app's message line; the mirror's own clicks press through the pointer rules.
#pragma once

#include <string>

#include "platform/input/accessibility_mirror.h"
#include "platform/input/keyboard_focus.h"

namespace jr::platform::web {

class A11yMirror {
 public:
  A11yMirror(Stage& stage, PointerRules& rules);
  ~A11yMirror();
  A11yMirror(const A11yMirror&) = delete;
  A11yMirror& operator=(const A11yMirror&) = delete;

  // After each drawn frame: the page's mirror is rebuilt when what it shows changed, and the
  // element of the ringed control takes the page's focus so a reader names it.
  // Looked at no more than five times a second: finding what a finger could touch costs more
  // than a frame should spend.
  void update(double now_ms);

  // From the page: a mirror button was clicked (Enter, Space or a reader's double tap), or
  // took the page's focus (a reader moved onto it).
  void press(const std::string& name, double t_ms);
  void focus(const std::string& name);

 private:
  Stage& stage_;
  PointerRules& rules_;
  Mirror shown_;
  std::string ring_shown_;
  bool first_ = true;
  double looked_ms_ = 0;
};

}  // namespace jr::platform::web

// The web app for screen readers: an off-screen mirror of the stage (real buttons and a text
// box named as the controls are, in keyboard order, following the focus ring) and a live region
// that reads out the app's message line; the mirror's own clicks press through the pointer rules.
#pragma once

#include <cstdint>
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

  // With each stage change (generation: Stage::drawn_generation() of the frame drawn): the
  // page's mirror is rebuilt when what it shows changed, and the element of the ringed control
  // takes the page's focus so a reader names it. Rebuilt no more than five times a second
  // (finding what a finger could touch costs more than a frame should spend): a change that
  // comes sooner is pending, and the frame loop calls again at due_ms().
  void update(double now_ms, uint64_t generation);
  double due_ms() const;  // infinity when nothing is pending

  // From the page: a mirror button was clicked (Enter, Space or a reader's double tap), or
  // took the page's focus (a reader moved onto it).
  void press(const std::string& name, double t_ms);
  void focus(const std::string& name);

 private:
  Stage& stage_;
  PointerRules& rules_;
  Mirror shown_;
  std::string ring_shown_;
  static constexpr double kPaceMs = 200;
  bool first_ = true;
  bool pending_ = false;
  double looked_ms_ = 0;
  uint64_t looked_generation_ = 0;
};

}  // namespace jr::platform::web

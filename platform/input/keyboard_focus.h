// Keyboard use of the stage, the same on every platform: Tab and Shift+Tab move a focus ring
// through the controls a person could touch now, in reading order, and Enter or Space presses
// the ringed control through the pointer rules, as a finger would.
#pragma once

#include <string>
#include <vector>

#include "platform/input/pointer_rules.h"
#include "platform/stage.h"

namespace jr::platform {

// What a control is called for assistive use: the text of its label control when that is not
// empty, else its accessible name, else the face text of a button added at run time (the SDK
// stand-ins' buttons); "" for a control nobody operates.
std::string accessible_name_of(const Stage& stage, const Control& control);

// The controls the keyboard visits now, in reading order (rows of 12 stage pixels top to bottom,
// left to right in a row, by the point a finger would touch): every control with an accessible
// name that can be touched (touch_point), and while an overlay is open only the overlay's own.
std::vector<std::string> focus_order(const Stage& stage, const PointerRules& rules);

// The keys of keyboard use, as each platform names them.
enum class NavKey { Tab, Enter, Space, Backspace, Left, Right, Up, Down };

class KeyboardFocus {
 public:
  KeyboardFocus(Stage& stage, PointerRules& rules) : stage_(stage), rules_(rules) {}

  // Moves the ring to the next (+1, Tab) or previous (-1, Shift+Tab) control of focus_order,
  // wrapping around; from no ring (or a ring on a control no longer in the order) Tab starts at
  // the first and Shift+Tab at the last. An input control reached by the ring takes the focus
  // for typing, as a tap would give it.
  void step(int direction, double t_ms);
  // Enter or Space: a tap on the ringed control through the pointer rules at t_ms. False when
  // there is no ring or its control can no longer be touched (the ring then goes).
  bool press(double t_ms);
  void clear() { stage_.set_focus_ring(""); }

  // One key, with Shift held or not, at t_ms. Tab and Shift+Tab step the ring. Enter gives a
  // focused input its 13 and otherwise presses the ring, as Space does (a space typed into an
  // input arrives as text instead). Backspace erases in the focused input. The arrows move
  // through the jokes as the on-screen arrows do: Right to the next, Left to the previous
  // (the swipes that bring them), Up and Down as those swipes; inside an input they are the
  // input's (PointerRules::arrow).
  void on_key(NavKey key, bool shift, double t_ms);
  const std::string& ring() const { return stage_.focus_ring(); }

 private:
  Stage& stage_;
  PointerRules& rules_;
};

}  // namespace jr::platform

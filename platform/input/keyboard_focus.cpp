// The keyboard focus ring: the reading order of the touchable, named controls and the press.
#include "platform/input/keyboard_focus.h"

#include <algorithm>
#include <cmath>

namespace jr::platform {

namespace {
// Controls whose touch points fall in the same 12-pixel band count as one row: y 121 and y 131
// both give row 10, y 132 gives row 11.
constexpr double kRowHeight = 12;
}

std::string accessible_name_of(const Stage& stage, const Control& control) {
  if (!control.label_control.empty()) {
    if (const Control* label = stage.find(control.label_control); label && !label->text.empty()) {
      std::string name = label->text;
      // A label laid out over two lines reads as one.
      std::replace(name.begin(), name.end(), '\n', ' ');
      // Blanks at both ends are cut. A label of blanks or line breaks alone leaves nothing to
      // find, and the control's own name is tried instead.
      const auto first = name.find_first_not_of(' ');
      const auto last = name.find_last_not_of(' ');
      if (first != std::string::npos) return name.substr(first, last - first + 1);
    }
  }
  if (!control.accessible_name.empty()) return control.accessible_name;
  // A stand-in's button says what it does on its face.
  if (control.kind == ControlKind::Button && control.overlay) return control.text;
  return "";
}

std::vector<std::string> focus_order(const Stage& stage, const PointerRules& rules) {
  struct Entry {
    double row, x;
    size_t index;
    std::string name;
  };
  std::vector<Entry> entries;
  for (size_t i = 0; i < stage.size(); ++i) {
    const Control& c = stage.at(i);
    // A control without a name is left out before touch_point does its costlier search.
    if (accessible_name_of(stage, c).empty()) continue;
    if (rules.overlay_open() && !rules.overlay_owns(c.name)) continue;
    const auto at = touch_point(stage, c.name);
    if (!at) continue;
    entries.push_back({std::floor(at->y / kRowHeight), at->x, i, c.name});
  }
  // The sort is stable, so controls with equal row and x keep their stage order and the ring's
  // path does not change between calls.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.row != b.row) return a.row < b.row;
    return a.x < b.x;
  });
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (auto& e : entries) out.push_back(std::move(e.name));
  return out;
}

// The order is built afresh at each step, since controls may have been shown, hidden or covered
// since the last one.
void KeyboardFocus::step(int direction, double t_ms) {
  const auto order = focus_order(stage_, rules_);
  if (order.empty()) {
    clear();
    return;
  }
  const auto n = static_cast<long>(order.size());
  const auto it = std::find(order.begin(), order.end(), stage_.focus_ring());
  long at;
  if (it == order.end()) {
    at = direction > 0 ? 0 : n - 1;
  } else {
    // Adding n keeps the left side of % from going negative: with 5 controls, back from 0 gives (0
    // - 1 + 5) % 5 = 4, and on from 4 gives 10 % 5 = 0.
    at = ((it - order.begin()) + (direction > 0 ? 1 : -1) + n) % n;
  }
  const std::string& name = order[static_cast<size_t>(at)];
  stage_.set_focus_ring(name);
  const Control* c = stage_.find(name);
  if (c && c->kind == ControlKind::Input) {
    // Typing goes where the ring is, as when a finger put the caret there.
    tap_control(rules_, stage_, name, t_ms);
  } else if (!rules_.focused().empty()) {
    // The ring has moved to something that is not an input, so typing must no longer reach the
    // input left behind.
    rules_.focus("");
  }
}

void KeyboardFocus::on_key(NavKey key, bool shift, double t_ms) {
  const bool typing = !rules_.focused().empty();
  switch (key) {
    case NavKey::Tab:
      step(shift ? -1 : +1, t_ms);
      break;
    case NavKey::Enter:
      if (typing)
        rules_.key(13);
      else
        press(t_ms);
      break;
    case NavKey::Space:
      // While an input has the focus the space comes through text_typed; pressing here as well
      // would act on it twice.
      if (!typing) press(t_ms);
      break;
    case NavKey::Backspace:
      rules_.key(8);
      break;
    case NavKey::Left:
      rules_.arrow(SwipeDirection::Right);  // a right swipe brings the previous joke
      break;
    case NavKey::Right:
      rules_.arrow(SwipeDirection::Left);
      break;
    case NavKey::Up:
      rules_.arrow(SwipeDirection::Up);
      break;
    case NavKey::Down:
      rules_.arrow(SwipeDirection::Down);
      break;
  }
}

bool KeyboardFocus::press(double t_ms) {
  // A copy, so the name stays the same even if handlers run by the tap move the ring.
  const std::string name = stage_.focus_ring();
  if (name.empty()) return false;
  if (!tap_control(rules_, stage_, name, t_ms)) {
    clear();
    return false;
  }
  return true;
}

}  // namespace jr::platform

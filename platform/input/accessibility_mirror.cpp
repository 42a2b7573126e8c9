// The screen reader's mirror of the stage: the operable controls and the announced text.
#include "platform/input/accessibility_mirror.h"

#include <nlohmann/json.hpp>

#include "platform/input/keyboard_focus.h"

namespace jr::platform {

Mirror mirror_of(const Stage& stage, const PointerRules& rules) {
  Mirror m;
  for (const auto& name : focus_order(stage, rules)) {
    const Control& c = stage.get(name);
    m.controls.push_back({name, accessible_name_of(stage, c), c.kind == ControlKind::Input});
  }
  for (size_t i = 0; i < stage.size(); ++i) {
    const Control& c = stage.at(i);
    if (!c.announce || !c.visible || c.text.empty()) continue;
    if (!m.announce.empty()) m.announce += '\n';
    m.announce += c.text;
  }
  return m;
}

std::string mirror_json(const Mirror& mirror) {
  nlohmann::json controls = nlohmann::json::array();
  for (const auto& c : mirror.controls)
    controls.push_back({{"name", c.name}, {"label", c.label}, {"text_field", c.text_field}});
  // Texts the app did not check for UTF-8 (a title from the server) must not stop the mirror.
  return nlohmann::json{{"controls", controls}, {"announce", mirror.announce}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace jr::platform

// What a screen reader is given of the stage, the same for every platform that mirrors it: the
// controls a person can operate now, in focus order, with their names, and the text to announce.
#pragma once

#include <string>
#include <vector>

#include "platform/input/pointer_rules.h"
#include "platform/stage.h"

namespace jr::platform {

struct MirrorControl {
  std::string name;   // the stage control
  std::string label;  // what it is called (accessible_name_of)
  bool text_field = false;
  bool operator==(const MirrorControl&) const = default;
};

struct Mirror {
  std::vector<MirrorControl> controls;  // focus_order, so the reader's order is the keyboard's
  std::string announce;  // the visible texts of the announcing controls, one per line
  bool operator==(const Mirror&) const = default;
};

Mirror mirror_of(const Stage& stage, const PointerRules& rules);
// The mirror as JSON: {"controls": [{"name", "label", "text_field"}...], "announce": "..."}.
std::string mirror_json(const Mirror& mirror);

}  // namespace jr::platform

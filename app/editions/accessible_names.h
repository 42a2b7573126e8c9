// What each control a person operates is called for keyboard and screen-reader use, in the
// edition's language: a name per control, and the label whose text names it when it has one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jr::editions {

struct AccessibleName {
  std::string control;
  std::string label_control;  // "" when the control has no label of its own
  std::string name;           // in the edition's language
};

// Every named control for an edition, nullopt for an edition code outside the eight.
std::optional<std::vector<AccessibleName>> accessible_names(std::string_view country);

}  // namespace jr::editions

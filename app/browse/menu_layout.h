// Where the side menu's entries sit: one y per entry, by screen (home or joke view) and edition.
// On the home screen the menu is 70 px higher; RO_KZ pushes its edition entry off the screen.
#pragma once

#include <string_view>
#include <vector>

namespace jr::app {

struct MenuPlace {
  std::string_view control;
  double y;
};

// Every menu entry with its y, in the menu's order from top to bottom.
std::vector<MenuPlace> menu_placements(bool home_screen, std::string_view country);

}  // namespace jr::app

// The menu placement table: home screen, home screen in RO_KZ, joke view, joke view in RO_KZ.
#include "app/browse/menu_layout.h"

namespace jr::app {

namespace {
struct Row {
  std::string_view control;
  double home, home_kz, view, view_kz;
};

// RO_KZ has no edition switch: its entry sits off the screen and the groups below move up.
constexpr Row kRows[] = {
    {"background_menu", -70, -140, 0, -70},
    {"text_filter_menu", -41, -111, 29, 29},
    {"text_ear_menu", -28, -98, 42, 42},
    {"text_score_menu", -28, -98, 42, 42},
    {"button_ear_menu", -59, -129, 11, 11},
    {"button_score_menu", -59, -129, 11, 11},
    // The pressed filter entries lie over their idle ones.
    {"button_ear_click_menu", -59, -129, 11, 11},
    {"button_score_click_menu", -59, -129, 11, 11},
    {"text_country_menu", 30, -40, 100, -100},
    {"button_country_menu", 7, -63, 77, -100},
    {"text_login_menu", 100, 30, 170, 100},
    {"button_fblogin_menu", 98, 28, 168, 98},
    {"button_fblogout_menu", 98, 28, 168, 98},
    {"text_like_page_menu", 160, 100, 230, 170},
    {"button_like_menu", 152, 82, 222, 152},
};
}  // namespace

std::vector<MenuPlace> menu_placements(bool home_screen, std::string_view country) {
  const bool kz = country == "RO_KZ";
  std::vector<MenuPlace> out;
  out.reserve(std::size(kRows));
  for (const Row& r : kRows) {
    double y = home_screen ? (kz ? r.home_kz : r.home) : (kz ? r.view_kz : r.view);
    // The Italian page-like text runs to more lines, so it starts 10 px higher.
    if (country == "IT" && r.control == "text_like_page_menu") y -= 10;
    out.push_back({r.control, y});
  }
  return out;
}

}  // namespace jr::app

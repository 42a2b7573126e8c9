// The screen-wide tap handler and the side menu: every tap reaches MenuHandle with the tapped
// control, after that control's own handler; a tap on anything it does not name closes the menu.
#include <string_view>

#include "app/browse/menu_layout.h"
#include "app/core/colours.h"
#include "app/core/grentu.h"
#include "app/editions/edition_table.h"

namespace jr::app {

namespace {

using Action = void (*)(grentu&);
struct Entry {
  std::string_view control;
  Action action;
};

const Entry kDispatch[] = {
    {"button_menu", [](grentu& g) { g.showMenu(); }},
    {"button_fblogout_menu", [](grentu& g) { g.fb_logout(); }},
    {"button_fblogin_menu", [](grentu& g) { g.fb_login(); }},
    {"button_fblogin_vot", [](grentu& g) { g.fb_login(); }},
    {"button_fblogin", [](grentu& g) { g.fb_login(); }},
    {"button_like", [](grentu& g) { g.onLikeClick(); }},
    {"button_like_menu", [](grentu& g) { g.like_edition_page(); }},
    {"button_like_radio", [](grentu& g) { g.like_edition_page(); }},
    {"button_share", [](grentu& g) { g.onShareClick(); }},
    {"button_share_radio", [](grentu& g) { g.onShareClick(); }},
    {"button_ear_menu", [](grentu& g) { g.onEarClick(); }},
    {"button_ear_click_menu", [](grentu& g) { g.onEarPushedClick(); }},
    {"button_score_menu", [](grentu& g) { g.onScoreClick(); }},
    {"button_score_click_menu", [](grentu& g) { g.onScorePushedClick(); }},
    {"button_country_menu", [](grentu& g) { g.open_welcome_list(true); }},
    {"footer_off",
     [](grentu& g) {
       g.hideMenu();
       g.moveUp();
     }},
    // The footers open the panel whatever the gesture flags say.
    {"footer_off_main", [](grentu& g) { g.moveUp(); }},
    {"button_movedown", [](grentu& g) { g.moveDown(); }},
    {"button_play_radio", [](grentu& g) { g.play_radio(); }},
    {"button_stop_radio", [](grentu& g) { g.stop_radio(); }},
    {"grey_cover",
     [](grentu& g) {
       for (const char* n : {"background_menu", "button_fblogin_menu", "button_fblogout_menu"})
         g.hide(n);
       if (g.flag_vertical_stop == 1) g.moveDown();
     }},
};

const char* const kMenuEntries[] = {
    "background_menu",   "button_fblogin_menu",     "button_fblogout_menu", "button_like_menu",
    "button_score_menu", "button_score_click_menu", "button_ear_menu",      "button_ear_click_menu",
    "text_filter_menu",  "text_ear_menu",           "text_score_menu",      "button_country_menu",
    "text_country_menu", "text_login_menu",         "text_like_page_menu"};
}  // namespace

void grentu::MenuHandle(const std::string& control) {
  // The language buttons and button_romanian_kz choose their edition.
  if (const auto* e = editions_table::by_button(control)) {
    select_edition(std::string(e->code));
    return;
  }
  for (const Entry& e : kDispatch) {
    if (e.control == control) {
      e.action(*this);
      return;
    }
  }
  hideMenu();
}

bool grentu::menu_open() {
  return c("background_menu").visible;
}

void grentu::showMenu() {
  const bool home = banc_temp_id == 0;
  // The info line over the menu.
  set_info("");
  info_line(InfoLine::Menu);
  // The backdrop and the login entries.
  show("background_menu");
  show("button_fblogin_menu");
  if (flag_login == 1) show("button_fblogout_menu");
  // A filter entry shows pressed while its filter is on (never on the home screen).
  auto filter_entry = [this, home](const std::string& state, const char* idle, const char* pressed,
                                   const char* label) {
    const bool off = state == "off" || home;
    c(idle).visible = off;
    c(pressed).visible = !off;
    c(label).text_color = off ? kLabelOff : kWhite;
  };
  filter_entry(ear, "button_ear_menu", "button_ear_click_menu", "text_ear_menu");
  filter_entry(score, "button_score_menu", "button_score_click_menu", "text_score_menu");
  // The entries.
  for (const char* n :
       {"button_like_menu", "text_filter_menu", "text_ear_menu", "text_score_menu",
        "button_country_menu", "text_country_menu", "text_login_menu", "text_like_page_menu"})
    show(n);
  // Stops all sound, the live radio included; the home picture stays as the backdrop.
  hideRadio();
  // The entries' places on this screen.
  for (const MenuPlace& m : menu_placements(home, country)) c(std::string(m.control)).y = m.y;
  if (home) {
    hide("footer_off");
    show("footer_off_main");
    show_joke_view_group(false);
  }
}

void grentu::hideMenu() {
  // Back to the home screen that opening the menu took down.
  if (banc_temp_id == 0 && menu_open() && !c("white_cover").visible) showRadio();
  // The entries go.
  for (const char* n : kMenuEntries) hide(n);
  // The info line back under the header.
  info_line(InfoLine::TopByPanel);
}

}  // namespace jr::app

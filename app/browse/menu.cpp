// The screen-wide tap handler and the side menu.
#include "app/core/grentu.h"
#include "app/editions/edition_table.h"

namespace jr::app {

void grentu::MenuHandle(const std::string& control) {
  if (const auto* e = editions_table::by_button(control)) {
    select_edition(std::string(e->code));
    return;
  }
  if (control == "button_country_menu") open_welcome_list(true);
}

void grentu::showMenu() {}
void grentu::hideMenu() {}

}  // namespace jr::app

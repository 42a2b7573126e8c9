// The page like reached from the menu and the home screen, kept here until the Facebook
// feature defines it beside the like of a joke.
#include "app/core/grentu.h"

namespace jr::app {

void grentu::like_edition_page() {}

}  // namespace jr::app

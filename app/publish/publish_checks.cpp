// The checks before a publish and the move of the title field over the keyboard.
#include "app/core/grentu.h"

namespace jr::app {

void grentu::onTrimitePushed() {}
void grentu::onTrimiteReleased() {}
void grentu::onTrimiteClick() {}
void grentu::move_title_top() {}
void grentu::move_title_back() {}

}  // namespace jr::app

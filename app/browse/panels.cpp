// The record panel sliding up and down, and the resting positions of every control.
#include "app/core/grentu.h"

namespace jr::app {

void grentu::init_postions() {
  init_pos.clear();
  for (size_t i = 0; i < P.stage.size(); ++i) init_pos.push_back(P.stage.at(i).x);
}

void grentu::moveUp() {}
void grentu::moveDown() {}

}  // namespace jr::app

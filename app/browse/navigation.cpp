// Moving through the list: swipes and the arrows.
#include "app/core/grentu.h"

namespace jr::app {

void grentu::onSwipe(platform::Swipe) {}

void grentu::moveLeft() {
  if (banc_temp_id >= total_bancuri) return;
  ++banc_temp_id;
  updateBanc();
}

void grentu::moveRight() {
  if (banc_temp_id <= 0) return;
  --banc_temp_id;
  updateBanc();
}

void grentu::onLeftPushed() {}
void grentu::onLeftReleased() {}
void grentu::onLeftClick() {}
void grentu::onRightPushed() {}
void grentu::onRightReleased() {}
void grentu::onRightClick() {}

std::vector<std::string> grentu::joke_view_group() const {
  std::vector<std::string> names;
  for (size_t i = 1; i <= 32 && i < P.stage.size(); ++i) names.push_back(P.stage.at(i).name);
  return names;
}

void grentu::show_joke_view_group(bool visible) {
  for (size_t i = 1; i <= 32 && i < P.stage.size(); ++i) P.stage.at(i).visible = visible;
}

}  // namespace jr::app

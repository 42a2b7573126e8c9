// Filters (not heard, best of) and the go-to button.
#include "app/core/grentu.h"

namespace jr::app {

void grentu::onSortClick() {}
void grentu::onEarClick() {}
void grentu::onEarPushedClick() {}
void grentu::onScoreClick() {}
void grentu::onScorePushedClick() {}
void grentu::users_startDragging() {}

}  // namespace jr::app

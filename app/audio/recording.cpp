// Recording a take with its timer, level bar and loudness measure.
#include "app/core/grentu.h"

namespace jr::app {

void grentu::onRecordPushed() {}
void grentu::onRecordReleased() {}
void grentu::onRecordClick() {}

}  // namespace jr::app

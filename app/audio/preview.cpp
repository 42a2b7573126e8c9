// The live preview of one's own take with the voice slider and the loop buttons.
#include "app/core/grentu.h"

namespace jr::app {

void grentu::onPlayLivePushed() {}
void grentu::onPlayLiveReleased() {}
void grentu::onPlayLiveClick() {}
void grentu::voice_startDragging() {}
void grentu::onNotaClick(int) {}

}  // namespace jr::app

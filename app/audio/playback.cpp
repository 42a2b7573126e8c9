// Joke playback: the download, the background fade, the pitch shifter and the player controls.
#include "app/core/grentu.h"

namespace jr::app {

void grentu::onPlayPushed() {}
void grentu::onPlayReleased() {}
void grentu::onPlayClick() {}
void grentu::onPausePushed() {}
void grentu::onPauseReleased() {}
void grentu::onPauseClick() {}
void grentu::lowerBackgrVol() {}
void grentu::on_backgr_faded() {}

}  // namespace jr::app

// The player's part of the reset on every joke change, kept here until the playback feature
// defines it beside the per-frame progress updates and the seek drag.
#include "app/core/grentu.h"

namespace jr::app {

void grentu::player_reset_hooks() {}

}  // namespace jr::app

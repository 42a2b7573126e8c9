// The four background loops come after the first frame, not in the start's data: empty files
// stand in at start so the app can name them, and the real ones are written over at arrival.
#pragma once

#include <string>

namespace jr::platform::web {

// Before the controller: an empty file at each loop's path that has none yet.
void place_loop_stand_ins(const std::string& assets_dir);

// After the first frame: the page fetches the loops at low priority and writes each over its
// stand-in as it arrives. A loop first played before its file arrived is silent until then,
// and plays from its next start on.
void fetch_loops_later(const std::string& assets_dir);

}  // namespace jr::platform::web

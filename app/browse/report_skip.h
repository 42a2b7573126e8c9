// Jokes the listener reported are passed over while browsing: where one step of the list lands
// when the reported ones are left out. The reporter's own choice, whatever the server decides.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/protocol/text_column.h"

namespace jr::app::report_skip {

// The first position after `from` in the direction of `step` (+1 forward, -1 back) whose id the
// `reported` id set does not hold, among positions 1..last of the 1-based `ids` (entry 0 is
// unused). Stepping back past position 1 lands on 0, the home screen; stepping forward past
// `last` finds nothing and gives -1.
int next_position(const TextColumn& ids, int last, int from, int step, std::string_view reported);

}  // namespace jr::app::report_skip

// A cached joke list brought up to date when only its counters moved (listens, votes): the new
// counts patched into the kept records, and the tellers' standings summed from them, so the
// list is formatted again without asking the database for it.
#pragma once

#include <vector>

#include "server/storage/storage.h"

namespace jr::server {

// Sets listens and votes of every record whose id is in counts; the others stay as they are.
void apply_counts(std::vector<JokeRecord>& jokes, const std::vector<JokeCounts>& counts);
// What Storage::teller_stats gives for these published jokes: per teller id, the greatest name,
// the summed votes and the number of jokes (ordered by teller id).
std::vector<TellerStats> teller_stats_of(const std::vector<JokeRecord>& jokes);

}  // namespace jr::server

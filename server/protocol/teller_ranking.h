// Turns per-teller vote sums into the leaderboard rows: score in whole percent rounded up,
// ranked by score (tellers without votes last), then votes, then jokes, then name.
#pragma once

#include <vector>

#include "server/protocol/joke_list_reply.h"
#include "server/storage/storage.h"

namespace jr::server {

std::vector<TellerRow> rank_tellers(const std::vector<TellerStats>& stats, size_t max_rows);

}  // namespace jr::server

// Counters patched into a kept list (see list_counts.h).
#include "server/protocol/list_counts.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace jr::server {

// Patches fresh counters into kept joke records and sums those records per teller, so apply_counts
// has to run first for the totals to include the new votes.
void apply_counts(std::vector<JokeRecord>& jokes, const std::vector<JokeCounts>& counts) {
  std::unordered_map<int64_t, const JokeCounts*> by_id;
  // The map points into counts and copies nothing; for a repeated id the last entry wins.
  for (const auto& c : counts) by_id[c.id] = &c;
  for (auto& j : jokes) {
    auto it = by_id.find(j.id);
    if (it == by_id.end()) continue;
    j.listens = it->second->listens;
    j.votes_minus = it->second->votes_minus;
    j.votes_plus = it->second->votes_plus;
  }
}

std::vector<TellerStats> teller_stats_of(const std::vector<JokeRecord>& jokes) {
  std::map<std::string, TellerStats> by_teller;
  for (const auto& j : jokes) {
    TellerStats& t = by_teller[j.teller_id];
    t.user_id = j.teller_id;
    // Taking the greatest name makes the result independent of the jokes' order.
    t.name = std::max(t.name, j.teller_name);
    t.votes_plus += j.votes_plus;
    t.votes_minus += j.votes_minus;
    ++t.jokes;
  }
  std::vector<TellerStats> out;
  out.reserve(by_teller.size());
  for (auto& [id, t] : by_teller) out.push_back(std::move(t));
  return out;
}

}  // namespace jr::server

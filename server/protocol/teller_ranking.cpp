// Leaderboard ranking (see teller_ranking.h). Pure: sorting and arithmetic only.
// The score uses integer arithmetic so 20 for / 7 against reads 75 exactly as the app rounds.
#include "server/protocol/teller_ranking.h"

#include <algorithm>
#include <tuple>

namespace jr::server {

std::vector<TellerRow> rank_tellers(const std::vector<TellerStats>& stats, size_t max_rows) {
  struct Ranked {
    TellerRow row;
    int64_t score;  // -1 when no votes
  };
  std::vector<Ranked> ranked;
  ranked.reserve(stats.size());
  for (const auto& s : stats) {
    int64_t total = s.votes_plus + s.votes_minus;
    Ranked r;
    r.row.name = s.name;
    r.row.user_id = s.user_id;
    r.row.votes = total;
    r.row.jokes = s.jokes;
    r.score = total > 0 ? (s.votes_plus * 100 + total - 1) / total : -1;
    if (r.score >= 0) r.row.score = std::to_string(r.score);
    ranked.push_back(std::move(r));
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return std::tie(b.score, b.row.votes, b.row.jokes, a.row.name) <
           std::tie(a.score, a.row.votes, a.row.jokes, b.row.name);
  });
  std::vector<TellerRow> out;
  for (size_t i = 0; i < ranked.size() && i < max_rows; ++i) out.push_back(std::move(ranked[i].row));
  return out;
}

}  // namespace jr::server

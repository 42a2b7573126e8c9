// The shown list's counts that this run changes before the next reply: a first listen and a
// registered vote add one to the joke's column.
#include "app/browse/vote_count.h"
#include "app/core/grentu.h"

namespace jr::app {

void grentu::set_list_listens(size_t p, int count) {
  if (p >= 1 && p < jokes.banc_ascultari_list.size())
    jokes.banc_ascultari_list[p] = std::to_string(count);
}

void grentu::add_list_vote(size_t p, bool plus) {
  auto& counts = plus ? jokes.banc_vote_plus_list : jokes.banc_vote_minus_list;
  if (p > 0 && p < counts.size())
    counts[p] = std::to_string(one_more_vote(read_vote_count(counts[p])));
}

}  // namespace jr::app

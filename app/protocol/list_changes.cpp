// The joke list's changes this run makes before the next reply: a first listen and a registered
// vote add one to the joke's column; the filters drop jokes or show one of their copies.
#include "app/browse/list_filters.h"
#include "app/browse/vote_count.h"
#include "app/core/grentu.h"

namespace jr::app {

void grentu::set_list_listens(size_t p, int count) {
  if (p >= 1 && p < jokes.banc_ascultari_list.size())
    jokes.banc_ascultari_list.set(p, std::to_string(count));
}

void grentu::add_list_vote(size_t p, bool plus) {
  auto& counts = plus ? jokes.banc_vote_plus_list : jokes.banc_vote_minus_list;
  if (p > 0 && p < counts.size())
    counts.set(p, std::to_string(one_more_vote(read_vote_count(counts[p]))));
}

void grentu::drop_heard_from_list(std::string_view played) {
  remove_heard(jokes, played);
}

void grentu::keep_best_in_list() {
  keep_best(jokes);
}

void grentu::show_list_copy(const JokeColumns& copy) {
  copy_filtered_lists(copy, jokes);
}

}  // namespace jr::app

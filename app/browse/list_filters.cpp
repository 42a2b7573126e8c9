// Not-heard and best-of filtering of the parallel joke lists.
#include "app/browse/list_filters.h"

#include <algorithm>

#include "app/browse/score_band.h"
#include "app/browse/vote_count.h"
#include "app/protocol/reply.h"

namespace jr::app {

namespace {
// Filters jokes held as parallel lists, where one position across the lists describes one joke.
// Both filters pick a position from the id list and remove it through erase_at, which uses
// each_filtered to touch the fourteen lists together, so positions stay aligned.
template <class F>
void each_filtered(JokeColumns& j, F&& f) {
  for (auto* l :
       {&j.banc_id_list, &j.banc_title_list, &j.banc_author_list, &j.banc_pitch_value_list,
        &j.banc_background_list, &j.banc_date_list, &j.banc_ascultari_list,
        &j.banc_counter_length_list, &j.banc_vote_minus_list, &j.banc_vote_plus_list,
        &j.banc_user_id_list, &j.banc_fb_post_id, &j.banc_flag_porcusor, &j.banc_activity_avg_list})
    f(*l);
}

void erase_at(JokeColumns& j, size_t p) {
  each_filtered(j, [p](std::vector<std::string>& l) {
    // A list too short to hold p is left alone.
    if (p < l.size()) l.erase(l.begin() + static_cast<std::ptrdiff_t>(p));
  });
}
}  // namespace

void remove_heard(JokeColumns& list, std::string_view played) {
  for (const auto& id : split_fields(played)) {
    if (id.empty()) continue;
    auto& ids = list.banc_id_list;
    // The search starts past entry 0, so that entry is never removed, and only the first match
    // goes.
    auto it = std::find(ids.begin() + (ids.empty() ? 0 : 1), ids.end(), id);
    if (it != ids.end()) erase_at(list, static_cast<size_t>(it - ids.begin()));
  }
}

bool is_best(const JokeColumns& list, size_t p) {
  const int64_t plus = read_vote_count(list.banc_vote_plus_list[p]);
  const int64_t minus = read_vote_count(list.banc_vote_minus_list[p]);
  // Three plus and one minus make 75 percent on 4 votes, which is green; a single plus is 100
  // percent but has too few votes.
  return score_band(funny_percent(plus, minus), plus + minus) == ScoreBand::Green;
}

void keep_best(JokeColumns& list) {
  size_t p = 1;
  while (p < list.banc_id_list.size()) {
    if (is_best(list, p))
      ++p;
    else
      erase_at(list, p);
  }
}

void copy_filtered_lists(const JokeColumns& from, JokeColumns& to) {
  // The whole-struct copy overwrites the rank list, so it is set aside first and put back
  // afterwards.
  auto rank = to.banc_rank_list;
  to = from;
  to.banc_rank_list = std::move(rank);
}

}  // namespace jr::app

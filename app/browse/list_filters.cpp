// Not-heard and best-of filtering of the parallel joke lists: each filter marks the entries to
// keep in one pass and then compacts every list once, keeping the order.
#include "app/browse/list_filters.h"

#include <unordered_map>
#include <vector>

#include "app/browse/score_band.h"
#include "app/browse/vote_count.h"
#include "app/protocol/reply.h"

namespace jr::app {

namespace {
using Column = TextColumn JokeColumns::*;
// The fourteen filtered lists (every list but the ranks).
constexpr Column kFiltered[] = {
    &JokeColumns::banc_id_list,         &JokeColumns::banc_title_list,
    &JokeColumns::banc_author_list,     &JokeColumns::banc_pitch_value_list,
    &JokeColumns::banc_background_list, &JokeColumns::banc_date_list,
    &JokeColumns::banc_ascultari_list,  &JokeColumns::banc_counter_length_list,
    &JokeColumns::banc_vote_minus_list, &JokeColumns::banc_vote_plus_list,
    &JokeColumns::banc_user_id_list,    &JokeColumns::banc_fb_post_id,
    &JokeColumns::banc_flag_porcusor,   &JokeColumns::banc_activity_avg_list};

template <class F>
void each_filtered(JokeColumns& j, F&& f) {
  for (Column l : kFiltered) f(j.*l);
}

// Drops the entries p >= 1 with drop[p] set from every filtered list, keeping the order (entry 0
// stays; entries past the end of `drop` stay). Only the views move, not the texts; lists shared
// with the filters' snapshot keep one list of the kept positions between them.
void compact(JokeColumns& j, const std::vector<char>& drop) {
  std::vector<TextColumn*> lists;
  each_filtered(j, [&lists](TextColumn& l) { lists.push_back(&l); });
  TextColumn::keep_unmarked(lists, drop);
}

std::string_view at_or_empty(const TextColumn& l, size_t p) {
  return l.at_or_empty(p);
}
}  // namespace

void remove_heard(JokeColumns& list, std::string_view played) {
  // Each id of the set, as often as it occurs there, takes the first entry with that id that
  // is left: the earliest entries with each id, as many as the set names it.
  std::unordered_map<std::string_view, size_t> left;
  for (size_t from = 0; from <= played.size();) {
    size_t to = played.find('|', from);
    if (to == std::string_view::npos) to = played.size();
    if (to > from) ++left[played.substr(from, to - from)];
    from = to + 1;
  }
  if (left.empty()) return;
  const auto& ids = list.banc_id_list;
  std::vector<char> drop(ids.size(), 0);
  bool any = false;
  for (size_t p = 1; p < ids.size(); ++p) {
    auto it = left.find(ids[p]);
    if (it == left.end() || it->second == 0) continue;
    --it->second;
    drop[p] = 1;
    any = true;
  }
  if (any) compact(list, drop);
}

bool is_best(const JokeColumns& list, size_t p) {
  const int64_t plus = read_vote_count(at_or_empty(list.banc_vote_plus_list, p));
  const int64_t minus = read_vote_count(at_or_empty(list.banc_vote_minus_list, p));
  return score_band(funny_percent(plus, minus), plus + minus) == ScoreBand::Green;
}

void keep_best(JokeColumns& list) {
  const size_t n = list.banc_id_list.size();
  std::vector<char> drop(n, 0);
  bool any = false;
  for (size_t p = 1; p < n; ++p) {
    drop[p] = !is_best(list, p);
    any = any || drop[p];
  }
  if (any) compact(list, drop);
}

void copy_filtered_lists(const JokeColumns& from, JokeColumns& to) {
  for (Column l : kFiltered) to.*l = from.*l;
}

}  // namespace jr::app

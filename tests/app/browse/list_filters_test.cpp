// Not-heard and best-of filtering of the parallel lists.
#include "app/browse/list_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "app/browse/score_band.h"
#include "app/browse/vote_count.h"
#include "app/protocol/reply.h"

namespace jr::app {
namespace {

// Builds jokes from pairs of an id and its votes, for and against. The first joke lands at
// position 1, since position 0 is a lead entry that is no joke. Ranks start at 10 and go up by one
// whatever the id, so a test can tell a rank that stayed from one that moved.
JokeColumns list_of(const std::vector<std::pair<int, std::pair<int, int>>>& jokes) {
  JokeColumns j;
  j.reset();
  int rank = 10;
  for (auto [id, votes] : jokes) {
    JokeRecord r;
    r.id = std::to_string(id);
    r.rank = std::to_string(rank++);
    r.vote_plus = std::to_string(votes.first);
    r.vote_minus = std::to_string(votes.second);
    r.title = "t" + std::to_string(id);
    j.append(r);
  }
  return j;
}

std::vector<std::string> ids(const JokeColumns& j) {
  return {j.banc_id_list.begin() + 1, j.banc_id_list.end()};
}

// The plain forms of the two filters, one entry at a time: the filters must give exactly what
// these give, in the same order.
void erase_at_reference(JokeColumns& j, size_t p) {
  // The rank column is absent from this list because a rank belongs to its position and stays when
  // a joke leaves. The other columns lose their entry at p, unless they are too short to have one.
  for (auto* l :
       {&j.banc_id_list, &j.banc_title_list, &j.banc_author_list, &j.banc_pitch_value_list,
        &j.banc_background_list, &j.banc_date_list, &j.banc_ascultari_list,
        &j.banc_counter_length_list, &j.banc_vote_minus_list, &j.banc_vote_plus_list,
        &j.banc_user_id_list, &j.banc_fb_post_id, &j.banc_flag_porcusor, &j.banc_activity_avg_list})
    if (p < l->size()) l->erase(l->begin() + static_cast<std::ptrdiff_t>(p));
}

void remove_heard_reference(JokeColumns& list, std::string_view played) {
  // One piece of played removes one entry, the first with that id from position 1 on. With ids 5
  // and 5, "|5|" leaves one of them and "|5|5|" leaves none. Empty pieces are skipped.
  for (const auto& id : split_fields(played)) {
    if (id.empty()) continue;
    auto& ids = list.banc_id_list;
    auto it = std::find(ids.begin() + (ids.empty() ? 0 : 1), ids.end(), id);
    if (it != ids.end()) erase_at_reference(list, static_cast<size_t>(it - ids.begin()));
  }
}

void keep_best_reference(JokeColumns& list) {
  size_t p = 1;
  while (p < list.banc_id_list.size()) {
    // The votes are read by index, so both vote columns must be as long as the ids here. After an
    // erase the next joke slides into p, which is why p moves on only when the joke stays.
    const int64_t plus = read_vote_count(list.banc_vote_plus_list[p]);
    const int64_t minus = read_vote_count(list.banc_vote_minus_list[p]);
    if (score_band(funny_percent(plus, minus), plus + minus) == ScoreBand::Green)
      ++p;
    else
      erase_at_reference(list, p);
  }
}

void expect_same_lists(const JokeColumns& a, const JokeColumns& b, const std::string& what) {
  EXPECT_EQ(a.banc_id_list, b.banc_id_list) << what;
  EXPECT_EQ(a.banc_rank_list, b.banc_rank_list) << what;
  EXPECT_EQ(a.banc_title_list, b.banc_title_list) << what;
  EXPECT_EQ(a.banc_author_list, b.banc_author_list) << what;
  EXPECT_EQ(a.banc_pitch_value_list, b.banc_pitch_value_list) << what;
  EXPECT_EQ(a.banc_background_list, b.banc_background_list) << what;
  EXPECT_EQ(a.banc_date_list, b.banc_date_list) << what;
  EXPECT_EQ(a.banc_ascultari_list, b.banc_ascultari_list) << what;
  EXPECT_EQ(a.banc_counter_length_list, b.banc_counter_length_list) << what;
  EXPECT_EQ(a.banc_vote_minus_list, b.banc_vote_minus_list) << what;
  EXPECT_EQ(a.banc_vote_plus_list, b.banc_vote_plus_list) << what;
  EXPECT_EQ(a.banc_user_id_list, b.banc_user_id_list) << what;
  EXPECT_EQ(a.banc_fb_post_id, b.banc_fb_post_id) << what;
  EXPECT_EQ(a.banc_flag_porcusor, b.banc_flag_porcusor) << what;
  EXPECT_EQ(a.banc_activity_avg_list, b.banc_activity_avg_list) << what;
}

// A random list: ids drawn from 1..id_range (so some repeat), every column telling its entry
// apart, votes around the green band's edge.
JokeColumns random_list(std::mt19937& rng, int n, int id_range) {
  JokeColumns j;
  j.reset();
  std::uniform_int_distribution<int> id(1, id_range), votes(0, 12);
  for (int i = 0; i < n; ++i) {
    JokeRecord r;
    r.id = std::to_string(id(rng));
    r.rank = std::to_string(1000 + i);
    const std::string tag = "#" + std::to_string(i);
    r.title = "t" + tag;
    r.author = "a" + tag;
    r.pitch = "p" + tag;
    r.background = "b" + tag;
    r.date = "d" + tag;
    r.listens = "l" + tag;
    r.length = "n" + tag;
    // Minus votes come out as 0 to 4 and plus votes as 0 to 12, so shares near the edge turn up,
    // such as 9 for and 3 against, the same 75 % as 3 to 1. The order of the draws decides which
    // list a seed gives.
    r.vote_minus = std::to_string(votes(rng) / 3);
    r.vote_plus = std::to_string(votes(rng));
    r.user_id = "u" + tag;
    r.fb_post = "f" + tag;
    r.flag_porcusor = std::to_string(i % 2);
    r.activity_avg = "v" + tag;
    j.append(r);
  }
  return j;
}

// A random played set text: ids from 1..id_range with repeats, empty pieces and ids the list
// does not hold.
std::string random_played(std::mt19937& rng, int count, int id_range) {
  // The draw goes about a quarter past the list's range: for id_range 40 it is 1 to 51, and 41 to
  // 51 are in no list.
  std::uniform_int_distribution<int> id(1, id_range + id_range / 4 + 1);
  std::string s = "|";
  for (int i = 0; i < count; ++i) {
    s += std::to_string(id(rng));
    s += i % 7 == 3 ? "||" : "|";
  }
  return s;
}

TEST(ListFilters, OnePassFiltersMatchThePlainOnesOnRandomLists) {
  struct Case {
    unsigned seed;
    int jokes, id_range, heard;
  };
  const Case cases[] = {
      {1, 0, 5, 3},     {2, 1, 1, 1},     {3, 10, 5, 8},      {4, 50, 60, 25},
      {5, 200, 40, 90}, {6, 300, 400, 0}, {7, 500, 500, 500}, {8, 120, 10, 200},
  };
  for (const auto& k : cases) {
    std::mt19937 rng(k.seed);
    const JokeColumns list = random_list(rng, k.jokes, k.id_range);
    const std::string played = random_played(rng, k.heard, k.id_range);
    const std::string what = "seed " + std::to_string(k.seed);

    JokeColumns fast = list, plain = list;
    remove_heard(fast, played);
    remove_heard_reference(plain, played);
    expect_same_lists(fast, plain, what + " not heard");

    fast = list;
    plain = list;
    keep_best(fast);
    keep_best_reference(plain);
    expect_same_lists(fast, plain, what + " best");

    // Both filters on, in either order.
    remove_heard(fast, played);
    remove_heard_reference(plain, played);
    expect_same_lists(fast, plain, what + " best, then not heard");
    // The other order starts from the full list again, as the two orders can differ when an id
    // repeats. Take a poor joke 5 before a good joke 5, with 5 heard once: best first leaves only
    // the good one, which is then removed; not heard first removes the poor one, and the good one
    // stays.
    fast = list;
    plain = list;
    remove_heard(fast, played);
    remove_heard_reference(plain, played);
    keep_best(fast);
    keep_best_reference(plain);
    expect_same_lists(fast, plain, what + " not heard, then best");
  }
}

TEST(ListFilters, ShortColumnsAreFilteredByPosition) {
  // A column shorter than the ids (a cut list) loses the entries at the removed positions it
  // has, and reading votes past its end counts as no votes.
  auto j = list_of({{1, {5, 0}}, {2, {5, 0}}, {3, {5, 0}}, {4, {5, 0}}});
  j.banc_title_list.resize(3);      // "", t1, t2
  j.banc_vote_plus_list.resize(4);  // no plus votes for id 4
  // The copy keeps j whole for keep_best below. In the copy, position 1 leaves the titles, while
  // position 4 is past their end and takes nothing from them.
  auto heard = j;
  remove_heard(heard, "|1|4|");
  EXPECT_EQ(ids(heard), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(heard.banc_title_list, (std::vector<std::string>{"", "t2"}));
  keep_best(j);
  EXPECT_EQ(ids(j), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(ListFilters, BestIsTheGreenBand) {
  // 3/1 passes, a single vote does not, 20/7 (74.07 % shown as 75) passes, 1/1 does not.
  auto j = list_of({{1, {3, 1}}, {2, {1, 0}}, {3, {20, 7}}, {4, {1, 1}}, {5, {0, 0}}, {6, {9, 0}}});
  keep_best(j);
  EXPECT_EQ(ids(j), (std::vector<std::string>{"1", "3", "6"}));
  EXPECT_EQ(j.banc_title_list[2], "t3") << "the other lists move with the ids";
  EXPECT_EQ(j.banc_rank_list.size(), 7u) << "ranks are never filtered";
  // Joke 3 had rank 12 and now stands at position 2, whose rank is still 11.
  EXPECT_EQ(j.banc_rank_list[2], "11");
}

TEST(ListFilters, HeardJokesLeaveByWholeIds) {
  auto j = list_of({{12, {0, 0}}, {3, {0, 0}}, {40, {0, 0}}, {120, {0, 0}}});
  // 12 must take out joke 12 and leave 120, and 999, which the list does not hold, must change
  // nothing. The bare "|" further down has only empty pieces and removes no joke.
  remove_heard(j, "|3|12|999|");
  EXPECT_EQ(ids(j), (std::vector<std::string>{"40", "120"}));
  remove_heard(j, "|");
  EXPECT_EQ(ids(j).size(), 2u);
}

TEST(ListFilters, CopyKeepsTheTargetsRanks) {
  auto a = list_of({{1, {0, 0}}, {2, {0, 0}}});
  auto b = list_of({{7, {0, 0}}});
  // These ranks are longer than either list and differ from those of a, which start at 10, so
  // finding "99" at position 1 shows that the copy left them alone.
  b.banc_rank_list = {"", "99", "98", "97"};
  copy_filtered_lists(a, b);
  EXPECT_EQ(ids(b), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(b.banc_rank_list[1], "99");
}

}  // namespace
}  // namespace jr::app

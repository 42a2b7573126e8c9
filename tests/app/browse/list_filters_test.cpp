// Not-heard and best-of filtering of the parallel lists.
#include "app/browse/list_filters.h"

#include <gtest/gtest.h>

namespace jr::app {
namespace {

// Builds the lists from pairs of id and (plus, minus) votes. Ranks count up from 10 whatever the
// ids are, so a rank that moved along with its joke would be noticed.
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

// Skips slot 0, which holds no joke; the first joke is at index 1. Six jokes therefore make lists
// of seven.
std::vector<std::string> ids(const JokeColumns& j) {
  return {j.banc_id_list.begin() + 1, j.banc_id_list.end()};
}

TEST(ListFilters, BestIsTheGreenBand) {
  // 3/1 passes, a single vote does not, 20/7 (74.07 % shown as 75) passes, 1/1 does not.
  auto j = list_of({{1, {3, 1}}, {2, {1, 0}}, {3, {20, 7}}, {4, {1, 1}}, {5, {0, 0}}, {6, {9, 0}}});
  keep_best(j);
  EXPECT_EQ(ids(j), (std::vector<std::string>{"1", "3", "6"}));
  EXPECT_EQ(j.banc_title_list[2], "t3") << "the other lists move with the ids";
  EXPECT_EQ(j.banc_rank_list.size(), 7u) << "ranks are never filtered";
  EXPECT_EQ(j.banc_rank_list[2], "11");
}

// 12 must not take 120 with it, and 999, which is not in the list, changes nothing. A lone "|"
// stands for no heard jokes.
TEST(ListFilters, HeardJokesLeaveByWholeIds) {
  auto j = list_of({{12, {0, 0}}, {3, {0, 0}}, {40, {0, 0}}, {120, {0, 0}}});
  remove_heard(j, "|3|12|999|");
  EXPECT_EQ(ids(j), (std::vector<std::string>{"40", "120"}));
  remove_heard(j, "|");
  EXPECT_EQ(ids(j).size(), 2u);
}

TEST(ListFilters, CopyKeepsTheTargetsRanks) {
  auto a = list_of({{1, {0, 0}}, {2, {0, 0}}});
  auto b = list_of({{7, {0, 0}}});
  // Longer than the copied list on purpose: the ranks stay as they were while the ids are
  // replaced.
  b.banc_rank_list = {"", "99", "98", "97"};
  copy_filtered_lists(a, b);
  EXPECT_EQ(ids(b), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(b.banc_rank_list[1], "99");
}

}  // namespace
}  // namespace jr::app

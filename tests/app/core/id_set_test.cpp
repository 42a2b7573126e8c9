// The "|"-framed id set of the played and voted keys.
#include "app/core/id_set.h"

#include <gtest/gtest.h>

namespace jr::app {
namespace {

TEST(IdSet, NewestFirstAndNoDuplicates) {
  std::string s = "|";
  EXPECT_TRUE(id_set::add(s, "5"));
  EXPECT_EQ(s, "|5|");
  EXPECT_TRUE(id_set::add(s, "7"));
  EXPECT_EQ(s, "|7|5|");
  std::string heard = "|";
  for (const char* id : {"12", "3", "12"}) id_set::add(heard, id);
  EXPECT_EQ(heard, "|3|12|");
}

TEST(IdSet, ContainsWholeIdsOnly) {
  const std::string s = "|12|403|";
  EXPECT_TRUE(id_set::contains(s, "12"));
  EXPECT_TRUE(id_set::contains(s, "403"));
  EXPECT_FALSE(id_set::contains(s, "1"));
  EXPECT_FALSE(id_set::contains(s, "40"));
  EXPECT_FALSE(id_set::contains(s, "03"));
  EXPECT_FALSE(id_set::contains(s, ""));
}

TEST(IdSet, RefusesIdsThatWouldCorruptTheSet) {
  std::string s = "|";
  EXPECT_FALSE(id_set::add(s, ""));
  EXPECT_FALSE(id_set::add(s, "1|2"));
  EXPECT_EQ(s, "|");
  std::string empty;  // a key that held an empty text starts over as a set
  EXPECT_TRUE(id_set::add(empty, "9"));
  EXPECT_EQ(empty, "|9|");
}

TEST(IdSet, AddingManyIsAddingOneAfterTheOther) {
  struct Case {
    std::string set;
    std::vector<std::string> ids;
  };
  const std::string long_id(65, '7');
  const Case cases[] = {
      {"|", {}},
      {"|", {"5", "7"}},
      {"", {"9"}},
      {"|3|12|", {"12", "4", "3", "4", "40"}},
      {"|1|", {"", "1|2", long_id, "2"}},
      {"7|5|", {"7", "5"}},  // "7" has no "|" before it: not held, so added
      {"|5", {"5", "6"}},    // nor "5" here
      {"||2||", {"2", "", "3"}},
      {"|10|1|", {"0", "1", "10", "01"}},
  };
  for (const auto& k : cases) {
    std::string one_by_one = k.set;
    size_t added = 0;
    for (const auto& id : k.ids) added += id_set::add(one_by_one, id) ? 1 : 0;
    std::string all = k.set;
    EXPECT_EQ(id_set::add_all(all, k.ids), added) << k.set;
    EXPECT_EQ(all, one_by_one) << k.set;
  }
}

}  // namespace
}  // namespace jr::app

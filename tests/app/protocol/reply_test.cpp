// Reply splitting, typed field reading and the joke-list layout positions.
#include "app/protocol/reply.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/protocol/joke_list.h"

namespace jr::app {
namespace {

// A text with n separators gives n + 1 fields: "|a||b" has three and gives four. Dropping empty
// fields would shift the later ones, and replies are read by position. The empty text is one empty
// field, not an empty list.
TEST(SplitFields, KeepsEmptyFieldsAtBothEnds) {
  EXPECT_EQ(split_fields(""), (std::vector<std::string>{""}));
  EXPECT_EQ(split_fields("a|"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(split_fields("|a||b"), (std::vector<std::string>{"", "a", "", "b"}));
  EXPECT_EQ(split_fields("12,40,", ','), (std::vector<std::string>{"12", "40", ""}));
}

// The whole text has to be a number, apart from blanks around it: "12abc" gives 0, not the 12 that
// atoi would return. Fractions are cut, so -2.5 gives -2 rather than -3, and a value beyond the
// int range stops at the nearer limit.
TEST(ReadInt, CutsTowardZeroAndReadsNoNumberAsZero) {
  struct Case {
    const char* text;
    int want;
  };
  const Case cases[] = {{"17", 17},
                        {"17.9", 17},
                        {"-2.5", -2},
                        {" 8 ", 8},
                        {"+3", 3},
                        {"1e3", 1000},
                        {"", 0},
                        {"abc", 0},
                        {"12abc", 0},
                        {"NaN", 0},
                        {"99999999999", 2147483647},
                        {"-99999999999", -2147483648}};
  // The quotes in the message make the empty text and the blanks in " 8 " visible.
  for (const auto& c : cases) EXPECT_EQ(read_int(c.text), c.want) << '"' << c.text << '"';
}

// Unlike read_int, which turns unreadable text into 0, this reader keeps "no number" apart from a
// real 0. The checks use isnan because NaN compares unequal even to itself.
TEST(ReadReal, NoNumberIsNaN) {
  EXPECT_DOUBLE_EQ(read_real("1.3"), 1.3);
  EXPECT_DOUBLE_EQ(read_real("-0.5"), -0.5);
  EXPECT_TRUE(std::isnan(read_real("")));
  EXPECT_TRUE(std::isnan(read_real("1.3x")));
  EXPECT_TRUE(std::isnan(read_real("backgr_1")));
}

// The first dot alone splits, so a later dot stays in the id: "1.2.3" gives the id "2.3". Without
// a dot the whole text is the rank and the id is empty.
TEST(ColumnZero, RankBeforeFirstDotIdAfter) {
  EXPECT_EQ(rank_part("17.403"), "17");
  EXPECT_EQ(id_part("17.403"), "403");
  EXPECT_EQ(read_int(rank_part("17.403")), 17);
  EXPECT_EQ(rank_part("5"), "5");
  EXPECT_EQ(id_part("5"), "");
  EXPECT_EQ(id_part("1.2.3"), "2.3");
}

TEST(NumberText, WholeNumbersPlain) {
  EXPECT_EQ(number_text(403), "403");
  EXPECT_EQ(number_text(-7), "-7");
  EXPECT_EQ(number_text(0.5), "0.5");
  EXPECT_EQ(number_text(std::nan("")), "NaN");
}

TEST(JokeListLayout, TrailerAndTellerPositions) {
  // Two jokes: message kind at 31, stream address at 36, teller count at 37; with three
  // tellers the advert values sit at 53, 54 and 55.
  EXPECT_EQ(layout::message_kind(2), 31u);
  // The expected values follow from 14 fields a joke, starting at field 3: two jokes end at 30, so
  // the trailer starts at 3 + 2 * 14 = 31. The stream address is 5 further on and the teller count
  // 6.
  EXPECT_EQ(layout::stream_address(2), 36u);
  EXPECT_EQ(layout::teller_count(2), 37u);
  EXPECT_EQ(layout::teller_field(2, 1, 0), 38u);
  // Tellers and jokes count from 1, their fields from 0. At 5 fields a teller, the last field of
  // the third is 38 + 2 * 5 + 4 = 52, and the advert values follow directly.
  EXPECT_EQ(layout::teller_field(2, 3, 4), 52u);
  EXPECT_EQ(layout::admob_campaign(2, 3), 53u);
  EXPECT_EQ(layout::admob_counter_ref(2, 3), 54u);
  EXPECT_EQ(layout::admob_counter_set(2, 3), 55u);
  EXPECT_EQ(layout::joke_field(1, 0), 3u);
  EXPECT_EQ(layout::joke_field(2, 13), 30u);
  EXPECT_EQ(layout::message_kind(0), 3u);  // an empty list: the trailer starts at field 3
}

// Records count from 1. Index 0 and an index past the end give a record with an empty id instead
// of failing.
TEST(JokeColumns, RecordsRoundTripAndOutsideIsEmpty) {
  JokeColumns j;
  j.reset();
  EXPECT_EQ(j.size(), 0u);
  JokeRecord r;
  r.id = "403";
  r.rank = "17";
  r.title = "T";
  j.append(r);
  EXPECT_EQ(j.size(), 1u);
  EXPECT_EQ(j.record(1).id, "403");
  EXPECT_EQ(j.record(1).title, "T");
  EXPECT_EQ(j.record(2).id, "");
  EXPECT_EQ(j.record(0).id, "");
}

}  // namespace
}  // namespace jr::app

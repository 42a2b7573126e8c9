// Reply splitting, typed field reading and the joke-list layout positions.
#include "app/protocol/reply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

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

TEST(ReplyFields, AreTheSplitOfTheReplyAndJoinBackToIt) {
  for (const char* text : {"", "a", "a|", "|", "|a||b", "access|77|2|17.403|T", "||||"}) {
    const ReplyFields f{std::string(text)};
    const auto plain = split_fields(text);
    EXPECT_EQ(f, plain) << text;
    EXPECT_EQ(f.text(), text);
    for (size_t i = 0; i < f.size(); ++i)
      EXPECT_EQ(f.text().substr(f.offset(i), f[i].size()), plain[i]) << text << " field " << i;
  }
  EXPECT_EQ((ReplyFields{"0", "", "x"}), (std::vector<std::string>{"0", "", "x"}));
  EXPECT_EQ((ReplyFields{"", "y"}), (std::vector<std::string>{"", "y"}));
}

// The joke-list fill takes the reply's jokes as views into its one copy of the bytes: the
// texts are those of the plain split, they outlive the reply's fields, and a filter's copy
// shares the bytes too.
TEST(JokeColumns, TheReplysJokesAreViewsIntoItsBytes) {
  std::string text = "access|77|3";
  const char* col0[] = {"17.403", "18", "19.405.5"};  // no id; the id is after the first "."
  for (int i = 0; i < 3; ++i) {
    text += std::string("|") + col0[i];
    for (int c = 1; c < 14; ++c) text += "|j" + std::to_string(i + 1) + "c" + std::to_string(c);
  }
  text += "|none|";
  JokeColumns j;
  {
    const ReplyFields f(text);
    j.reset();
    for (size_t i = 1; i <= 3; ++i) j.append_from_reply(f, i);
    EXPECT_THROW(j.append_from_reply(f, 4), MissingField) << "a fourth joke is not there";
  }
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j.banc_rank_list, (std::vector<std::string>{"", "17", "18", "19"}));
  EXPECT_EQ(j.banc_id_list, (std::vector<std::string>{"", "403", "", "405.5"}));
  EXPECT_EQ(j.banc_title_list, (std::vector<std::string>{"", "j1c1", "j2c1", "j3c1"}));
  EXPECT_EQ(j.banc_activity_avg_list[3], "j3c13");
  EXPECT_EQ(j.record(2).vote_plus, "j2c9");
  JokeColumns copy = j;
  EXPECT_EQ(copy.banc_title_list[1].data(), j.banc_title_list[1].data()) << "one copy of bytes";
  copy.banc_ascultari_list.set(1, "12");
  EXPECT_EQ(copy.banc_ascultari_list[1], "12");
  EXPECT_EQ(j.banc_ascultari_list[1], "j1c6") << "a change of the copy stays in the copy";
  // A filter on the list leaves its snapshot whole, and the other way round.
  JokeColumns snapshot = j;
  j.banc_title_list.keep_unmarked({0, 1, 0, 1});
  EXPECT_EQ(j.banc_title_list, (std::vector<std::string>{"", "j2c1"}));
  EXPECT_EQ(snapshot.banc_title_list, (std::vector<std::string>{"", "j1c1", "j2c1", "j3c1"}));
  snapshot.banc_id_list.keep_unmarked({0, 0, 1});
  EXPECT_EQ(snapshot.banc_id_list, (std::vector<std::string>{"", "403", "405.5"}));
  EXPECT_EQ(j.banc_id_list, (std::vector<std::string>{"", "403", "", "405.5"}));
  EXPECT_EQ(copy.banc_id_list, j.banc_id_list);
  EXPECT_THROW(j.banc_id_list.set(4, "x"), std::out_of_range);
}

TEST(TextColumn, OwnTextsSpansAndCompaction) {
  TextColumn c{"", "a", "bb"};
  c.push_back("ccc");
  c.emplace_back();
  EXPECT_EQ(c, (std::vector<std::string>{"", "a", "bb", "ccc", ""}));
  c.set(2, c[3]);  // a text of its own bytes
  EXPECT_EQ(c[2], "ccc");
  c.keep_unmarked({0, 1, 0, 0, 1, 1});  // entry 0 stays; beyond the marks stays
  EXPECT_EQ(c, (std::vector<std::string>{"", "ccc", "ccc"}));
  c.resize(5);
  EXPECT_EQ(c, (std::vector<std::string>{"", "ccc", "ccc", "", ""}));
  c.resize(2);
  c.erase(c.begin() + 1);
  EXPECT_EQ(c, (std::vector<std::string>{""}));
  // Spans of shared bytes; spans outside them are refused; texts of earlier bytes survive a
  // change of bytes.
  TextColumn v;
  EXPECT_FALSE(v.push_span(0, 1)) << "no bytes yet";
  v.share(std::make_shared<const std::string>("hello|world"));
  EXPECT_TRUE(v.push_span(6, 5));
  EXPECT_FALSE(v.push_span(6, 6));
  EXPECT_FALSE(v.push_span(12, 0));
  v.share(std::make_shared<const std::string>("other"));
  EXPECT_TRUE(v.push_span(0, 5));
  EXPECT_EQ(v, (std::vector<std::string>{"world", "other"}));
}

// Parallel columns read like plain lists through filters (in place, or through a list of kept
// positions when a snapshot shares their spans, filters of filters included), changes of a
// filtered column, snapshots and their return: random steps against vectors of texts.
TEST(TextColumn, FilteredColumnsAndTheirSnapshotsReadLikePlainLists) {
  using Model = std::vector<std::vector<std::string>>;
  std::mt19937 rng(2027);
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  for (int round = 0; round < 300; ++round) {
    const auto bytes = std::make_shared<const std::string>("a|bb|ccc|dddd|eeeee|ffffff");
    const size_t n = 1 + pick(12);
    std::vector<TextColumn> cols(3);
    Model model(3);
    for (size_t k = 0; k < cols.size(); ++k) {
      cols[k].share(bytes);
      for (size_t p = 0; p < n; ++p) {
        if (pick(2) == 0) {
          const size_t at = pick(bytes->size()), len = pick(bytes->size() - at + 1);
          ASSERT_TRUE(cols[k].push_span(at, len));
          model[k].push_back(bytes->substr(at, len));
        } else {
          model[k].push_back("own" + std::to_string(p));
          cols[k].push_back(model[k].back());
        }
      }
    }
    if (pick(4) == 0) {  // a cut column
      const size_t m = pick(n + 1);
      cols[2].resize(m);
      model[2].resize(m);
    }
    std::vector<TextColumn> snap = cols;
    Model snap_model = model;
    for (int step = 0; step < 12; ++step) {
      const size_t size = std::max(model[0].size(), model[2].size());
      switch (pick(5)) {
        case 0:  // a snapshot
          snap = cols;
          snap_model = model;
          break;
        case 1:
        case 2: {  // a filter of all three (marks may stop short of the end)
          std::vector<char> drop(pick(size + 1));
          for (auto& d : drop) d = static_cast<char>(pick(2));
          TextColumn::keep_unmarked({&cols[0], &cols[1], &cols[2]}, drop);
          for (auto& m : model) {
            std::vector<std::string> kept;
            for (size_t p = 0; p < m.size(); ++p)
              if (p == 0 || p >= drop.size() || !drop[p]) kept.push_back(m[p]);
            m = kept;
          }
          break;
        }
        case 3: {  // a text changes in one column
          const size_t k = pick(3);
          if (model[k].empty()) break;
          const size_t p = pick(model[k].size());
          const std::string text = "set" + std::to_string(step);
          cols[k].set(p, text);
          model[k][p] = text;
          break;
        }
        case 4:  // the snapshot shown again
          cols = snap;
          model = snap_model;
          break;
      }
      for (size_t k = 0; k < cols.size(); ++k) {
        ASSERT_EQ(cols[k], model[k]) << "round " << round << ", step " << step << ", column " << k;
        ASSERT_EQ(snap[k], snap_model[k]) << "round " << round << ", step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace jr::app

// The not-heard and best-of filters and the go-to button on the simulator.
#include "support/browse_fixture.h"

namespace jr::testing {
namespace {

// The filters are driven through their buttons and judged by the list that remains, the message
// and the position. Jokes are marked as heard straight in the "played" set, so no sound has to be
// played for it.
class FiltersTest : public BrowseTest {
 protected:
  // Ten jokes: odd ids are best jokes (9 for, 1 against), even ones are not (1 for, 3 against).
  std::vector<TestJoke> mixed(int n = 10) {
    auto list = jokes(n);
    for (auto& j : list) {
      // That is 90 percent for the odd ids against 25 for the even ones, and both have enough
      // votes to be rated.
      j.plus = j.id % 2 ? "9" : "1";
      j.minus = j.id % 2 ? "1" : "3";
    }
    return list;
  }
  std::vector<std::string> shown_ids() {
    // Skips the placeholder at entry 0, as jokes count from position 1. The list must hold at
    // least that entry.
    return {app().jokes.banc_id_list.begin() + 1, app().jokes.banc_id_list.end()};
  }
  // A filter button tapped once the 200 ms flash of the last filter's cover has gone.
  void tap_filter(const std::string& button) {
    wait_until_touchable(button, 400);
    tap(button);
  }
  void mark_heard(std::initializer_list<int> ids) {
    for (int id : ids) app().add_to_id_set("played", std::to_string(id));
  }
};

TEST_F(FiltersTest, AllHeardUndoesTheFilterWithItsMessage) {
  open_joke("EN", jokes(3), 2);
  mark_heard({101, 102, 103});
  tap_filter("button_ear");
  EXPECT_EQ(text("info"), "There are no new jokes..\nBut you could add one :)");
  EXPECT_EQ(app().ear, "off");
  EXPECT_EQ(app().total_bancuri, 3);
  // The joke was opened at position 2, but undoing the filter goes back to the first one.
  EXPECT_EQ(app().banc_temp_id, 1);
  EXPECT_TRUE(visible("button_ear"));
  EXPECT_FALSE(visible("button_ear_click"));
}

TEST_F(FiltersTest, NotHeardThenBestThenNotHeardOffGivesTheBestOfTheWholeList) {
  open_joke("EN", mixed(), 1);
  mark_heard({101, 102});
  // Ten jokes less the heard 101 and 102 leave eight. The best filter then keeps the odd ones
  // among them, without 101.
  tap_filter("button_ear");
  EXPECT_EQ(shown_ids().size(), 8u);
  EXPECT_EQ(text("info"), "Jokes you didn't listen are now listed");
  tap_filter("button_score");
  EXPECT_EQ(shown_ids(), (std::vector<std::string>{"103", "105", "107", "109"}));
  EXPECT_EQ(text("info"), "Best jokes you didn't listen are now listed");
  tap_filter("button_ear_click");
  // Joke 101 is back although the best filter is still on, so the result is worked out from the
  // whole list and not from the eight jokes left before.
  EXPECT_EQ(shown_ids(), (std::vector<std::string>{"101", "103", "105", "107", "109"}));
  EXPECT_EQ(text("info"), "Best jokes are now listed");
  EXPECT_EQ(app().banc_temp_id, 1);
  EXPECT_EQ(app().banc_id_first, 1);
  EXPECT_EQ(app().banc_id_last, 5) << "ranks stay by position";
  tap_filter("button_score_click");
  EXPECT_EQ(shown_ids().size(), 10u);
  EXPECT_EQ(text("info"), "All jokes are now listed");
}

TEST_F(FiltersTest, JokesHeardWhileFilteredComeBackWhenAFilterGoesOff) {
  open_joke("EN", mixed(), 1);
  tap_filter("button_ear");
  EXPECT_EQ(shown_ids().size(), 10u);
  // Marked after the not-heard filter ran, so they stay listed. Working the filter out again when
  // the best filter goes off would leave seven.
  mark_heard({103, 105, 107});
  tap_filter("button_score");
  tap_filter("button_score_click");
  EXPECT_EQ(shown_ids().size(), 10u) << "the snapshot of the not-heard filter is restored";
}

// Ten jokes, odd ids best; 101 and 102 heard before the first tap, 103 and 104 heard before
// the step heard_after. Each step is a tap; the ids shown after the last one.
struct TapSequence {
  std::vector<std::string> taps;
  size_t heard_after;
  std::vector<std::string> shown;
};

class FilterSequenceTest : public FiltersTest, public ::testing::WithParamInterface<TapSequence> {};

TEST_P(FilterSequenceTest, ShowsTheListsOfItsSnapshots) {
  const auto& k = GetParam();
  open_joke("EN", mixed(), 1);
  mark_heard({101, 102});
  for (size_t i = 0; i < k.taps.size(); ++i) {
    if (i == k.heard_after) mark_heard({103, 104});
    tap_filter(k.taps[i]);
  }
  EXPECT_EQ(shown_ids(), k.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Taps, FilterSequenceTest,
    ::testing::Values(
        TapSequence{{"button_ear", "button_ear_click"},
                    1,
                    {"101", "102", "103", "104", "105", "106", "107", "108", "109", "110"}},
        // The not-heard snapshot holds the heard set of its moment: 103 and 104 stay.
        TapSequence{{"button_ear", "button_score", "button_score_click"},
                    1,
                    {"103", "104", "105", "106", "107", "108", "109", "110"}},
        TapSequence{{"button_score", "button_ear", "button_ear_click"},
                    1,
                    {"101", "103", "105", "107", "109"}},
        // 103 and 104 heard after both snapshots: the not-heard list restored still has them.
        TapSequence{{"button_score", "button_ear", "button_score_click"},
                    2,
                    {"103", "104", "105", "106", "107", "108", "109", "110"}},
        // Both off, then a new first filter: its snapshot takes the heard set of then.
        TapSequence{
            {"button_ear", "button_ear_click", "button_ear", "button_score", "button_score_click"},
            2,
            {"105", "106", "107", "108", "109", "110"}}),
    [](const ::testing::TestParamInfo<TapSequence>& i) { return std::to_string(i.index); });

TEST_F(FiltersTest, NoBestJokeGivesTheFunnyMessage) {
  auto list = jokes(3);
  // One vote for and none against is 100 percent, yet a single vote is not enough to make a best
  // joke.
  for (auto& j : list) j.plus = "1", j.minus = "0";
  open_joke("EN", list, 1);
  tap_filter("button_score");
  EXPECT_EQ(text("info"), "There are no funny jokes..\nBut you could add one :)");
  EXPECT_EQ(app().score, "off");
  EXPECT_EQ(app().total_bancuri, 3);
}

TEST_F(FiltersTest, GoToJumpsToTheLastAndBackToTheFirst) {
  open_joke("EN", jokes(10), 2);
  tap_filter("button_ordonare");
  advance(2000);
  EXPECT_EQ(app().banc_temp_id, 10);
  EXPECT_EQ(text("text_sort"), "go to first");
  // Read after the two seconds of the jump, so these are the speeds that ordinary steps find
  // afterwards.
  EXPECT_DOUBLE_EQ(app().tween_speed, 0.5);
  EXPECT_DOUBLE_EQ(app().tween_timer_speed, 50);
  tap_filter("button_ordonare");
  advance(2000);
  EXPECT_EQ(app().banc_temp_id, 1);
  EXPECT_EQ(text("text_sort"), "go to last");
}

TEST_F(FiltersTest, GoToInAFilteredListLandsOnItsEnds) {
  open_joke("EN", mixed(), 1);
  tap_filter("button_score");  // ids 101, 103, 105, 107, 109 at positions 1..5
  tap_filter("button_ordonare");
  advance(2000);
  // The end is that of the filtered list: position 5 with id 109, not position 10 of the full one.
  EXPECT_EQ(app().banc_temp_id, 5);
  EXPECT_DOUBLE_EQ(app().banc_id, 109);
}

}  // namespace
}  // namespace jr::testing

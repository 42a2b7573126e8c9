// The pure rules of browsing as tables: score bands, lengths, menu placements, panel moves and
// the leaderboard window.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "app/browse/leaderboard_window.h"
#include "app/browse/menu_layout.h"
#include "app/browse/panel_table.h"
#include "app/browse/report_skip.h"
#include "app/browse/score_band.h"
#include "app/browse/vote_count.h"

namespace jr::app {
namespace {

// The percentage is rounded up: 20 of 27 is 74.07 and counts as 75, 1 of 3 is 33.3 and counts as
// 34. Fewer than two votes give no band however good the percentage, so 1 for and 0 against is 100
// percent and None, while 0 for and 2 against is already Red.
TEST(ScoreBands, RoundedUpPercentWithTwoVoteFloor) {
  struct Case {
    // The INT64_MAX rows need a long of 64 bits; with a narrower one the braces would be a
    // narrowing error and the table would not compile.
    long plus, minus, percent;
    ScoreBand band;
  };
  const Case cases[] = {
      {3, 1, 75, ScoreBand::Green},
      {20, 7, 75, ScoreBand::Green},
      {1, 1, 50, ScoreBand::Yellow},
      {1, 2, 34, ScoreBand::Red},
      {1, 0, 100, ScoreBand::None},
      {0, 1, 0, ScoreBand::None},
      {0, 0, 0, ScoreBand::None},
      {0, 2, 0, ScoreBand::Red},
      {49, 51, 49, ScoreBand::Red},
      // Counts past 32 bits, and past the kept bound, neither overflow nor lose the band.
      {2147483647, 2147483647, 50, ScoreBand::Yellow},
      {INT64_MAX, INT64_MAX, 50, ScoreBand::Yellow},
      {INT64_MAX, 0, 100, ScoreBand::Green},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.plus) + " for, " + std::to_string(c.minus) + " against");
    // Gets the raw counts, so for the INT64_MAX pair it must find 50 percent although the plain
    // sum of the two does not fit into 64 bits.
    const long p = funny_percent(c.plus, c.minus);
    EXPECT_EQ(p, c.percent);
    // The total goes through read_vote_count, which holds each count to kMaxVoteCount. Two bounded
    // counts can be added without overflow, where two of INT64_MAX could not.
    EXPECT_EQ(score_band(p, read_vote_count(std::to_string(c.plus)) +
                                read_vote_count(std::to_string(c.minus))),
              c.band);
  }
}

TEST(ReportSkip, AStepPassesOverReportedJokes) {
  // Entry 0 is an empty placeholder, so jokes count from position 1 and the count passed below is
  // 4, not the size of the list.
  const std::vector<std::string> ids = {"", "11", "12", "13", "14"};
  struct Case {
    const char* reported;
    int from, step, to;
  };
  // Stepping past the last joke gives -1, stepping back before the first gives 0. With "|12|13|"
  // from 4 by -1 the walk passes 3 and 2 and stops at 1. The bars delimit whole ids: "|112|" does
  // not hide joke 12.
  const Case cases[] = {
      {"|", 1, +1, 2},     {"|", 2, -1, 1},           {"|12|", 1, +1, 3},    {"|13|12|", 1, +1, 4},
      {"|14|", 3, +1, -1}, {"|12|13|14|", 1, +1, -1}, {"|12|13|", 4, -1, 1}, {"|11|", 2, -1, 0},
      {"|11|", 0, +1, 2},  {"|", 4, +1, -1},          {"|", 1, -1, 0},       {"|112|", 1, +1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reported) + " from " + std::to_string(c.from) + " by " +
                 std::to_string(c.step));
    EXPECT_EQ(report_skip::next_position(ids, 4, c.from, c.step, c.reported), c.to);
  }
  // The shown count bounds the walk even when the lists hold more entries.
  EXPECT_EQ(report_skip::next_position(ids, 2, 2, +1, "|"), -1);
}

TEST(VoteCounts, ReadIntoSixtyFourBitsAndSaturate) {
  // Fractions are cut towards zero, so -2.5 gives -2 and not -3, and text that is no number gives
  // 0. 2147483648 is the first value a signed 32-bit count could not hold. 1e999 is beyond the
  // range of a double and must still end at the bound, with its sign kept.
  const std::pair<const char*, int64_t> reads[] = {
      {"3", 3},
      {"12.7", 12},
      {"-2.5", -2},
      {"x", 0},
      {"", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483648},
      {"9007199254740991", kMaxVoteCount},
      {"99999999999999999999999", kMaxVoteCount},
      {"1e999", kMaxVoteCount},
      {"-1e999", -kMaxVoteCount},
  };
  for (const auto& [text, count] : reads) EXPECT_EQ(read_vote_count(text), count) << text;
  // A vote at the bound leaves the count where it is; below it, also for negative counts, one is
  // added.
  const std::pair<int64_t, int64_t> votes[] = {{0, 1},
                                               {2147483647, 2147483648},
                                               {kMaxVoteCount - 1, kMaxVoteCount},
                                               {kMaxVoteCount, kMaxVoteCount},
                                               {-5, -4}};
  for (const auto& [before, after] : votes) EXPECT_EQ(one_more_vote(before), after) << before;
}

TEST(JokeLength, MinutesAndTwoDigitSeconds) {
  // Only the seconds are padded: 61 is 1:01, while 600 is 10:00 with the minutes written as they
  // are.
  const std::pair<long, const char*> cases[] = {{0, "0:00"},  {5, "0:05"},  {59, "0:59"},
                                                {61, "1:01"}, {75, "1:15"}, {600, "10:00"}};
  for (const auto& [s, text] : cases) EXPECT_EQ(length_text(s), text) << s;
}

// Turns the placement list into a lookup by control name, so the cases do not depend on the order
// of the list. A name listed twice would keep its last y.
std::map<std::string, double> placements(bool home, const char* country) {
  std::map<std::string, double> out;
  for (const auto& m : menu_placements(home, country)) out[std::string(m.control)] = m.y;
  return out;
}

TEST(MenuPlacement, ByScreenAndEdition) {
  struct Case {
    bool home;
    const char* country;
    double background, filter, country_entry, login, like_text, like_button;
  };
  // On the home screen EN and IT lie 70 higher than in the joke view, such as a filter text at -41
  // against 29. IT differs from EN by a like text 10 higher. RO_KZ does not follow the shift
  // throughout: its filter text moves by 140, and its country entry is lower on the home screen,
  // -63 against -100.
  const Case cases[] = {
      {true, "EN", -70, -41, 7, 98, 160, 152},       {false, "EN", 0, 29, 77, 168, 230, 222},
      {true, "IT", -70, -41, 7, 98, 150, 152},       {false, "IT", 0, 29, 77, 168, 220, 222},
      {true, "RO_KZ", -140, -111, -63, 28, 100, 82}, {false, "RO_KZ", -70, 29, -100, 98, 170, 152},
      {false, "RO", 0, 29, 77, 168, 230, 222},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.country) + (c.home ? " home" : " joke view"));
    auto y = placements(c.home, c.country);
    EXPECT_EQ(y["background_menu"], c.background);
    EXPECT_EQ(y["text_filter_menu"], c.filter);
    EXPECT_EQ(y["button_country_menu"], c.country_entry);
    // Login and logout share one expected y, so changing the placement of one without the other
    // fails here.
    EXPECT_EQ(y["button_fblogin_menu"], c.login);
    EXPECT_EQ(y["button_fblogout_menu"], c.login);
    EXPECT_EQ(y["text_like_page_menu"], c.like_text);
    EXPECT_EQ(y["button_like_menu"], c.like_button);
    // The pressed filter entries lie over the idle ones.
    EXPECT_EQ(y["button_ear_click_menu"], y["button_ear_menu"]);
    EXPECT_EQ(y["button_score_click_menu"], y["button_score_menu"]);
  }
}

// Resting y of a control: 1000 + a number per name, so every move is checked against its own.
double rest(std::string_view n) {
  // The result depends on the length of the name: "footer" rests at 1006, "footer_off" at 1010 and
  // "footer_off_main" at 1015.
  return 1000 + static_cast<double>(n.size());
}

TEST(PanelMoves, OpeningMovesByTheirRestingY) {
  auto moves = panel_open_moves(rest);
  std::map<std::string, PanelTween> by;
  for (const auto& m : moves) by.emplace(std::string(m.control), m);
  // Stops the test on an empty list, since back() on an empty vector is undefined.
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().control, "text_button_record");  // its end re-enables the down swipe
  // Two kinds of target appear here. The footer moves relative to its rest, from 1006 to 611, and
  // button_movedown from 1015 to 455, while the two record controls go to the fixed heights 207
  // and 228 wherever they rest.
  EXPECT_EQ(by.at("footer").to, rest("footer") - 395);
  EXPECT_EQ(by.at("button_movedown").to, rest("button_movedown") - 560);
  EXPECT_EQ(by.at("button_record").to, 207);
  EXPECT_EQ(by.at("text_button_record").to, 228);
  for (const auto& m : moves) {
    EXPECT_EQ(m.from, rest(m.control)) << m.control;
    EXPECT_EQ(m.duration_s, 0.1) << m.control;
    EXPECT_EQ(m.ease, platform::Ease::StrongOut) << m.control;
  }
  // These four belong to the closing moves alone. Adding them to the opening would move the closed
  // footer's controls too.
  for (const char* still :
       {"footer_off", "footer_off_main", "text_stii_banc", "text_intreaga_tara"})
    EXPECT_EQ(by.count(still), 0u) << still;
}

TEST(PanelMoves, ClosingMovesEndAtRest) {
  auto moves = panel_close_moves(rest);
  std::map<std::string, PanelTween> by;
  for (const auto& m : moves) by.emplace(std::string(m.control), m);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().control, "text_intreaga_tara");  // its end re-enables the up swipe
  struct Case {
    const char* control;
    double above;
    platform::Ease ease;
    double seconds;
  };
  using platform::Ease;
  // Closing starts at a distance above the resting y, not where the opening ended: button_movedown
  // opens by 560 but closes from 395 above, so from 620 to 1015. The closed footer's controls come
  // from 100 above and take 0.5 s instead of 0.1.
  const Case cases[] = {
      {"footer", 395, Ease::StrongOut, 0.1},
      {"button_movedown", 395, Ease::StrongOut, 0.1},
      {"button_backgr_nota_3", 395, Ease::StrongOut, 0.1},
      {"button_backgr_nota_4", 395, Ease::ElasticOut, 0.1},
      {"button_record", 395, Ease::ElasticOut, 0.1},
      {"text_button_record", 395, Ease::ElasticOut, 0.1},
      {"footer_off", 100, Ease::ElasticOut, 0.5},
      {"text_stii_banc", 100, Ease::ElasticOut, 0.5},
      {"text_intreaga_tara", 100, Ease::ElasticOut, 0.5},
  };
  for (const auto& c : cases) {
    const auto& m = by.at(c.control);
    EXPECT_EQ(m.to, rest(c.control)) << c.control;
    EXPECT_EQ(m.from, rest(c.control) - c.above) << c.control;
    EXPECT_EQ(m.ease, c.ease) << c.control;
    EXPECT_EQ(m.duration_s, c.seconds) << c.control;
  }
  // The home footer moves by the main footer's resting y.
  EXPECT_EQ(by.at("footer_off_main").to, rest("footer_off"));
  // With footer_off resting at 1010 the home footer runs from 910 to 1010. Its own resting y would
  // be 1015, so using that by mistake shows up here.
  EXPECT_EQ(by.at("footer_off_main").from, rest("footer_off") - 100);
}

TEST(PanelMoves, EveryControlOfTheTableMoves) {
  // The order matters as well as the content, since the opening list is compared entry by entry. A
  // control added to the panel needs its place here.
  const char* names[] = {"footer",
                         "button_play_live",
                         "text_button_play_live",
                         "button_play_live_click",
                         "button_trimite",
                         "button_trimite_click",
                         "text_button_trimite",
                         "button_fblogin",
                         "button_fblogout",
                         "text_input_title",
                         "button_slider",
                         "button_slider_square",
                         "button_slider_click",
                         "button_nota_1",
                         "button_nota_2",
                         "button_nota_3",
                         "button_nota_4",
                         "button_backgr_nota_1",
                         "button_backgr_nota_2",
                         "button_backgr_nota_3",
                         "button_backgr_nota_4",
                         "button_nota_click",
                         "text_nota_click",
                         "text_potriveste_vocea",
                         "text_alege_fundal",
                         "text_titlu_banc",
                         "button_movedown",
                         "button_record",
                         "text_button_record"};
  auto open = panel_open_moves(rest);
  auto close = panel_close_moves(rest);
  EXPECT_EQ(open.size(), std::size(names));
  // The four extra moves are the ones the opening test lists as still: footer_off,
  // footer_off_main, text_stii_banc and text_intreaga_tara. The recorded positions below have
  // three extra, because footer_off_main borrows the resting y of footer_off.
  EXPECT_EQ(close.size(), std::size(names) + 4);
  // Bounded by both sizes, so a list of the wrong length is reported above without reading past
  // its end here.
  for (size_t i = 0; i < std::size(names) && i < open.size(); ++i)
    EXPECT_EQ(open[i].control, names[i]);
  // The recorded resting positions: every control but footer_off_main.
  auto recorded = panel_rest_controls();
  EXPECT_EQ(recorded.size(), std::size(names) + 3);
  EXPECT_EQ(std::find(recorded.begin(), recorded.end(), "footer_off_main"), recorded.end());
  EXPECT_NE(std::find(recorded.begin(), recorded.end(), "text_input_title"), recorded.end());
}

TEST(LeaderboardWindow, RowsAboveByHandle) {
  struct Case {
    double y;
    int tellers, above;
  };
  // The handle runs from 180 to 410 and six rows are in view, so 50 tellers leave at most 44
  // above. At 207 the share is 27 / 230 of 44, about 5.2, which gives 5. Handles outside the track
  // are held to its ends: 500 with 10 tellers gives 4, 100 gives 0. With six tellers or fewer
  // nothing scrolls.
  const Case cases[] = {{180, 50, 0}, {207, 50, 5}, {410, 50, 44}, {300, 6, 0},
                        {410, 3, 0},  {180, 0, 0},  {500, 10, 4},  {100, 10, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(leaderboard_rows_above(c.y, c.tellers), c.above) << c.y << " " << c.tellers;
}

}  // namespace
}  // namespace jr::app

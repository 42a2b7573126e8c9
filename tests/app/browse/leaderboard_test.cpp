// The tellers' leaderboard: rows from the access reply, the scroll step, swipes, the arrow and
// the drag handle.
#include <algorithm>

#include "app/browse/leaderboard_window.h"
#include "platform/input/keyboard_focus.h"
#include "support/browse_fixture.h"

namespace jr::testing {
namespace {

// Launches the home screen with made-up tellers and reads the result off the simulator's stage by
// control name. A test calls home_with_tellers first, or builds its own TestTrailer when votes,
// scores or pictures matter, then drives the window by swipe, arrow or drag and compares
// rows_shown with the rows that the handle's position should give.
class LeaderboardTest : public BrowseTest {
 protected:
  // Teller j gets the user id "anonym" plus j, so the search command sent by a tap tells which row
  // was tapped. Jokes, score and votes keep TestTeller's defaults, which the row texts give as 12,
  // 80 and 30. With u = 0 the trailer carries no tellers.
  void home_with_tellers(int u) {
    TestTrailer t;
    for (int j = 1; j <= u; ++j) {
      TestTeller teller;
      teller.name = "Teller " + std::to_string(j);
      teller.user_id = "anonym" + std::to_string(j);
      t.tellers.push_back(teller);
    }
    launch_into("EN", jokes(3), t);
  }
  // Rows out of the pool around the window have no controls: they show nothing.
  std::vector<int> rows_shown() {
    std::vector<int> out;
    for (int j = 1; j <= app().total_users; ++j) {
      // A row outside the pool has no control under its number, so find gives null and the row
      // counts as not shown. A row in the pool's margin does have one, which is why visible is
      // checked too.
      const auto* row = sim().stage().find("container_main_author_" + std::to_string(j));
      if (row != nullptr && row->visible) out.push_back(j);
    }
    return out;
  }
};

// The handle's track runs from y 180 to y 410, which is 230 px. One step is six tellers' share of
// it, rounded down: 230 / 50 * 6 = 27.6 gives 27, and 230 / 7 * 6 = 197.14 gives 197.
TEST(LeaderboardStep, FloorOf230OverUTimesSix) {
  EXPECT_EQ(jr::app::leaderboard_step(50), 27);
  EXPECT_EQ(jr::app::leaderboard_step(10), 138);
  EXPECT_EQ(jr::app::leaderboard_step(7), 197);
}

TEST_F(LeaderboardTest, RowsTheirTextsAndTheFirstWindow) {
  home_with_tellers(8);
  EXPECT_EQ(text("container_main_users_title"), "Jokers (8)");
  EXPECT_EQ(text("container_main_author_2"), "2. Teller 2");
  EXPECT_EQ(text("container_main_user_score_1"), "12 jokes, score 80, 30 votes");
  EXPECT_EQ(ctl("container_main_user_score_1").text_color, 0x006600u);
  EXPECT_EQ(rows_shown(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Counts arrive as text and must not be squeezed into 32 bits: 2147483648 is one more than a
// signed int of that size holds. Larger values stop at 9007199254740991, which is 2^53 - 1, so the
// twenty-digit votes show that number. A negative count is shown as it came, and 1 takes the
// singular "joke".
TEST_F(LeaderboardTest, CountsAreShownExactlyBeyond32Bits) {
  struct Case {
    std::string jokes, votes, line;
  };
  const std::vector<Case> cases = {
      {"3000000000", "4000000000", "3000000000 jokes, score 80, 4000000000 votes"},
      {"2147483648", "2147483647", "2147483648 jokes, score 80, 2147483647 votes"},
      {"12", "9007199254740991", "12 jokes, score 80, 9007199254740991 votes"},
      {"12", "99999999999999999999", "12 jokes, score 80, 9007199254740991 votes"},
      {"1", "-5", "1 joke, score 80, -5 votes"},
  };
  TestTrailer t;
  for (const auto& k : cases) {
    TestTeller teller;
    teller.jokes = k.jokes;
    teller.votes = k.votes;
    t.tellers.push_back(teller);
  }
  launch_into("EN", jokes(3), t);
  for (size_t j = 0; j < cases.size(); ++j)
    EXPECT_EQ(text("container_main_user_score_" + std::to_string(j + 1)), cases[j].line)
        << cases[j].votes;
}

TEST_F(LeaderboardTest, SwipeStepsMoveTheWindowAndTheHandleGlides) {
  home_with_tellers(50);
  swipe(platform::SwipeDirection::Up);
  // Fifty tellers make a step of 27 px, so the handle goes from 180 to 207. Its click twin is at
  // the new place at once and the rows follow it, while button_users_drag glides there and is read
  // only after 2100 ms.
  EXPECT_EQ(ctl("button_users_drag_click").y, 207);
  EXPECT_EQ(rows_shown(), (std::vector<int>{6, 7, 8, 9, 10, 11}));
  advance(2100);
  EXPECT_EQ(ctl("button_users_drag").y, 207);
  swipe(platform::SwipeDirection::Down);
  EXPECT_EQ(rows_shown(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  swipe(platform::SwipeDirection::Down);
  EXPECT_EQ(ctl("button_users_drag").y, 180) << "the top stops the handle";
}

TEST_F(LeaderboardTest, ArrowScrollsDownAndRowsListTheTellersJokes) {
  home_with_tellers(20);
  tap("main_author_arrow");
  EXPECT_GT(ctl("button_users_drag_click").y, 180);
  tap("container_main_author_" + std::to_string(rows_shown().front()));
  EXPECT_EQ(commands_sent().back().rfind("search||anonym", 0), 0u);
}

TEST_F(LeaderboardTest, TheKeyboardRingReachesTheFooterTheArrowAndTheRowsShownByTheirTellers) {
  home_with_tellers(20);
  const auto order = platform::focus_order(sim().stage(), pointer());
  auto ringed = [&order](const std::string& n) {
    return std::find(order.begin(), order.end(), n) != order.end();
  };
  EXPECT_TRUE(ringed("main_author_arrow"));
  EXPECT_EQ(platform::accessible_name_of(sim().stage(), ctl("main_author_arrow")), "More jokers");
  for (int j : rows_shown()) {
    const std::string row = "container_main_author_" + std::to_string(j);
    EXPECT_TRUE(ringed(row)) << row;
    EXPECT_EQ(platform::accessible_name_of(sim().stage(), ctl(row)), text(row));
  }
  EXPECT_FALSE(ringed("container_main_author_20")) << "a row out of view is not in the ring";
  EXPECT_TRUE(ringed("footer_off_main")) << "the home footer opens the record panel";
  EXPECT_EQ(platform::accessible_name_of(sim().stage(), ctl("footer_off_main")),
            text("text_stii_banc"))
      << "named by the prompt it shows";
}

TEST_F(LeaderboardTest, DraggingToTheBottomShowsTheLastSix) {
  home_with_tellers(30);
  press("button_users_drag");
  // The flag is 0 while the handle is held and 1 again after the release, so it is checked on both
  // sides: a drag that left it at 0 would outlast its touch.
  EXPECT_EQ(app().flag_vertical_stop, 0);
  EXPECT_TRUE(visible("button_users_drag_click"));
  // y 600 is below the track, so the handle stops at the lower end, 410. The window stops at the
  // last full six: 30 tellers leave 24 rows above, and rows 25 to 30 show.
  touch_move(300, 600);
  touch_up(300, 600);
  EXPECT_EQ(ctl("button_users_drag").y, 410);
  EXPECT_EQ(rows_shown(), (std::vector<int>{25, 26, 27, 28, 29, 30}));
  EXPECT_EQ(app().flag_vertical_stop, 1);
  EXPECT_FALSE(visible("button_users_drag_click"));
}

TEST_F(LeaderboardTest, NoTellersNoRowsAndScrollingChangesNothing) {
  home_with_tellers(0);
  EXPECT_EQ(text("container_main_users_title"), "Jokers (0)");
  swipe(platform::SwipeDirection::Up);
  EXPECT_TRUE(rows_shown().empty());
}

TEST_F(LeaderboardTest, ANewAccessReplaceTheRowsAndTheHandleGoesBackUp) {
  home_with_tellers(20);
  // The arrow first moves the handle off its start; without that, the check for 180 below would
  // pass even if the new reply did not reset it.
  tap("main_author_arrow");
  invoke();
  advance(100);
  TestTrailer t;
  t.tellers = {TestTeller{}, TestTeller{}};
  reply(access_reply(jokes(2), t));
  EXPECT_EQ(ctl("button_users_drag").y, 180);
  EXPECT_EQ(app().total_users, 2);
  EXPECT_EQ(sim().stage().find("container_main_author_3"), nullptr);
}

// Gives a picture request still waiting for its answer whose address contains part, or null when
// there is none. The match is a plain substring, so callers put slashes around an id:
// "/101/picture" does not match "/1010/picture", while "101" would match both.
const sim::SentRequest* picture_request(sim::SimHttpClient& http, const std::string& part) {
  return http.find_pending([&](const sim::SentRequest& r) {
    return r.is_picture && r.url.find(part) != std::string::npos;
  });
}

TEST_F(LeaderboardTest, PicturesLoadForTheRowsInViewOnce) {
  home_with_tellers(8);
  for (int j = 1; j <= 6; ++j) EXPECT_NE(picture_request(sim().http(), "anonym.jpg"), nullptr);
  size_t pictures = 0;
  for (const auto* r : sim().http().pending()) pictures += r->is_picture ? 1 : 0;
  app().show_leaderboard_window();
  app().load_users_pictures();
  size_t again = 0;
  for (const auto* r : sim().http().pending()) again += r->is_picture ? 1 : 0;
  EXPECT_EQ(again, pictures) << "a holder whose picture is on the way is not asked again";
  const auto* r = picture_request(sim().http(), "anonym.jpg");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->idle_timeout_ms, 3000);
  EXPECT_EQ(r->url, sim().config().edition("EN").web + "png/anonym.jpg");
}

TEST_F(LeaderboardTest, TellerPictureBesideTheJokeRetriesOnce) {
  auto list = jokes(2);
  list[0].user_id = "1234";
  list[1].user_id = "1234";
  launch_into("EN", list);
  app().banc_temp_id = 1;
  app().updateBanc();
  auto* r = picture_request(sim().http(), "/1234/picture");
  ASSERT_NE(r, nullptr);
  // The first failure leads to one more request with no call from the test. The second sends none
  // and leaves flag_reload_profile at 1; the next updateBanc asks afresh, and the picture's
  // arrival puts the flag back to 0.
  sim().http().fail(r->id, "timeout");
  r = picture_request(sim().http(), "/1234/picture");
  ASSERT_NE(r, nullptr) << "one retry";
  sim().http().fail(r->id, "timeout");
  EXPECT_EQ(picture_request(sim().http(), "/1234/picture"), nullptr) << "no second retry";
  EXPECT_EQ(app().flag_reload_profile, 1);
  app().updateBanc();
  r = picture_request(sim().http(), "/1234/picture");
  ASSERT_NE(r, nullptr);
  sim().http().reply(r->id, std::string("\x89PNG"));
  EXPECT_TRUE(ctl("picture_author").image_data != nullptr);
  EXPECT_EQ(app().flag_reload_profile, 0);
}

TEST_F(LeaderboardTest, AQuickStrokeOfTheHandleScrollsOnlyAsFarAsItWent) {
  home_with_tellers(30);
  // 100 px down the track in 200 ms: a swipe's stroke, but it started on the handle.
  drag("button_users_drag", 0, 100, 200);
  const double dropped = ctl("button_users_drag").y;
  const std::vector<int> rows = rows_shown();
  EXPECT_GT(dropped, 180);
  EXPECT_NE(rows.front(), 1);
  advance(2500);  // a scroll's glide would have run by now
  EXPECT_EQ(ctl("button_users_drag").y, dropped) << "the stroke scrolled back after the release";
  EXPECT_EQ(rows_shown(), rows);
}

TEST(LeaderboardPool, ThePoolHoldsTheWindowAndAMarginWhereThereAreRows) {
  using jr::app::leaderboard_pool_start;
  // The pool is 12 rows: three above the six in view and three below, held inside the list. With
  // 50 rows above, rows 51 to 56 show and the pool is 48 to 59. At the end it cannot start past
  // tellers - 11, so 94 above of 100 starts at 89 and not at 92.
  struct Case {
    int rows_above, tellers, first;
  };
  const Case cases[] = {
      {0, 0, 1},     {0, 5, 1},     {0, 12, 1},    {0, 13, 1},    {3, 100, 1},         {4, 100, 2},
      {50, 100, 48}, {94, 100, 89}, {93, 100, 89}, {90, 100, 88}, {9994, 10000, 9989},
  };
  for (const auto& k : cases)
    EXPECT_EQ(leaderboard_pool_start(k.rows_above, k.tellers), k.first)
        << k.rows_above << " above of " << k.tellers;
  // Whatever the move, each new row takes the slot of exactly one old row that leaves.
  using jr::app::kPoolRows;
  using jr::app::leaderboard_pool_row_replaced;
  for (const auto& [from, to] :
       std::vector<std::pair<int, int>>{{1, 2}, {1, 13}, {1, 40}, {40, 3}, {7, 1}, {20, 27}}) {
    std::vector<int> taken;
    for (int r = to; r < to + kPoolRows; ++r) {
      if (r >= from && r < from + kPoolRows) continue;
      // Two rows share a slot when their numbers differ by a multiple of the pool size. Going from
      // 1 to 2, row 13 is the one new row and takes the slot of row 1; going from 20 to 27, rows
      // 32 to 38 take those of 20 to 26.
      const int o = leaderboard_pool_row_replaced(r, from, kPoolRows);
      EXPECT_TRUE(o >= from && o < from + kPoolRows) << from << "->" << to << " row " << r;
      EXPECT_FALSE(o >= to && o < to + kPoolRows) << "row " << o << " is still held";
      EXPECT_EQ((o - r) % kPoolRows, 0);
      taken.push_back(o);
    }
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end()) << from << "->" << to;
  }
}

// 300 tellers: wherever the window goes (swipes, the arrow, drags to any point), the rows shown
// are the six of the handle's position with their own texts, colours and taps, and the stage
// holds controls for a dozen rows only.
TEST_F(LeaderboardTest, TheFewRowControlsShowWhicheverRowsTheWindowReaches) {
  TestTrailer t;
  for (int j = 1; j <= 300; ++j) {
    TestTeller teller;
    teller.name = "Teller " + std::to_string(j);
    teller.user_id = "anonym" + std::to_string(j);
    teller.votes = std::to_string(j % 4);  // fewer than 2 votes keep the default colour
    teller.score = j % 3 == 0 ? "" : "80";
    teller.jokes = std::to_string(j % 5 + 1);
    t.tellers.push_back(teller);
  }
  launch_into("EN", jokes(3), t);
  const size_t controls = sim().stage().size();
  auto row_controls = [&] {
    size_t n = 0;
    for (size_t i = 0; i < sim().stage().size(); ++i)
      for (const char* b : jr::app::kLeaderboardBlocks)
        if (sim().stage().at(i).name.rfind(b, 0) == 0) ++n;
    return n;
  };
  EXPECT_EQ(row_controls(), 4u * jr::app::kPoolRows);
  auto check_window = [&](const std::string& where) {
    // The click handle is read because it is at its final place at once, while the other one may
    // still be gliding. leaderboard_rows_above turns its y into the number of rows scrolled past,
    // so the window is s + 1 to s + 6.
    const int s = jr::app::leaderboard_rows_above(ctl("button_users_drag_click").y, 300);
    std::vector<int> expected;
    for (int j = s + 1; j <= s + 6; ++j) expected.push_back(j);
    // A failed ASSERT returns from the lambda only: the row checks of this position are skipped,
    // as they would read controls that may not exist, and the test goes on with the next position.
    ASSERT_EQ(rows_shown(), expected) << where;
    for (int k = 0; k < 6; ++k) {
      const int j = s + 1 + k;
      const std::string n = std::to_string(j);
      const int votes = j % 4, count = j % 5 + 1;
      const std::string score = j % 3 == 0 ? "" : "80";
      std::string line = std::to_string(count) + (count == 1 ? " joke, " : " jokes, ") +
                         (score.empty() ? "no score, " : "score 80, ") + std::to_string(votes) +
                         " votes";
      EXPECT_EQ(text("container_main_author_" + n), n + ". Teller " + n) << where;
      EXPECT_EQ(ctl("container_main_author_" + n).y, 190 + 45 * k) << where;
      EXPECT_EQ(text("container_main_user_score_" + n), line) << where;
      // Votes decide before the score. Row 4 has 0 votes and stays black though it has a score;
      // row 6 has 2 votes but no score and is red; row 2 has 2 votes and score 80 and is green.
      const uint32_t colour = votes < 2 ? 0x000000u : score.empty() ? 0xEC4141u : 0x006600u;
      EXPECT_EQ(ctl("container_main_user_score_" + n).text_color, colour) << where << " row " << j;
      EXPECT_TRUE(visible("container_main_user_picture_" + n)) << where;
      EXPECT_EQ(ctl("container_main_user_picture_" + n).y, 195 + 45 * k) << where;
      EXPECT_EQ(visible("container_main_separator_" + n), k < 5) << where;
    }
    EXPECT_EQ(row_controls(), 4u * jr::app::kPoolRows) << where;
    EXPECT_EQ(sim().stage().size(), controls) << where;
  };
  check_window("first");
  for (int i = 0; i < 4; ++i) {
    tap("main_author_arrow");
    check_window("arrow " + std::to_string(i));
  }
  // With 300 tellers on 230 px, one pixel is about 1.3 rows. Stops such as 300, 301 and 302.5
  // therefore try small moves, where much of the pool stays, beside long jumps that replace all of
  // it.
  for (double y : {410.0, 181.0, 300.0, 301.0, 302.5, 250.0, 180.0, 409.0}) {
    press("button_users_drag");
    touch_move(300, y);
    touch_up(300, y);
    check_window("drag to " + std::to_string(y));
  }
  // Each of a row's three controls lists its own teller's jokes (the tap leaves the home
  // screen, so one tap per visit).
  const char* const block[] = {"container_main_user_picture_", "container_main_author_",
                               "container_main_user_score_"};
  for (int b = 0; b < 3; ++b) {
    press("button_users_drag");
    touch_move(300, 230 + 40 * b);
    touch_up(300, 230 + 40 * b);
    // Takes the second, fourth and sixth row in view in turn, so a tap still bound to another row
    // would send a different teller's id.
    const int j = rows_shown().at(static_cast<size_t>(1 + 2 * b));
    tap(block[b] + std::to_string(j));
    EXPECT_EQ(commands_sent().back(), "search||anonym" + std::to_string(j)) << block[b];
    app().lift_search_cover();
    app().showRadio();
  }
}

// The tellers' texts outlive the reply they came in: after later replies, rows that come into
// the pool are filled with their own teller's name, line and tap.
TEST_F(LeaderboardTest, RowsFilledAfterLaterRepliesStillShowTheirTellers) {
  home_with_tellers(300);
  for (int i = 0; i < 2; ++i) {
    app().send_command("search|");
    reply(joke_list_reply("search", "ALL", jokes(2)));
    app().lift_search_cover();
    app().showRadio();
  }
  // The bottom rows were outside the pool at launch, so their controls are filled only now, when
  // two later replies have come in.
  press("button_users_drag");
  touch_move(300, 410);
  touch_up(300, 410);
  ASSERT_EQ(rows_shown(), (std::vector<int>{295, 296, 297, 298, 299, 300}));
  EXPECT_EQ(text("container_main_author_300"), "300. Teller 300");
  EXPECT_EQ(text("container_main_user_score_300"), "12 jokes, score 80, 30 votes");
  tap("container_main_author_300");
  EXPECT_EQ(commands_sent().back(), "search||anonym300");
}

// A picture stays with its teller's row while the row's controls serve other rows: scrolled
// away and back, the row shows its picture again without asking for it again, and a picture
// that arrives while its row is out of the pool shows when the row comes back.
TEST_F(LeaderboardTest, PicturesStayWithTheirRowsAsTheControlsMove) {
  TestTrailer t;
  for (int j = 1; j <= 100; ++j) {
    TestTeller teller;
    teller.user_id = "10" + std::to_string(j);  // each row its own picture address
    t.tellers.push_back(teller);
  }
  launch_into("EN", jokes(3), t);
  auto asked_for = [&](int j) {
    return picture_request(sim().http(), "/10" + std::to_string(j) + "/picture");
  };
  std::vector<uint64_t> asked;
  for (int j = 1; j <= 6; ++j) {
    ASSERT_NE(asked_for(j), nullptr) << j;
    asked.push_back(asked_for(j)->id);
  }
  EXPECT_EQ(asked_for(7), nullptr) << "a row of the margin is not in view";
  for (size_t i = 0; i + 1 < asked.size(); ++i)
    sim().http().reply(asked[i], std::string("pic") + std::to_string(i + 1));
  // Rows 1 to 5 have their pictures; row 6's is still on the way.
  EXPECT_EQ(ctl("container_main_user_picture_2").corner_radius, 15);
  ASSERT_NE(ctl("container_main_user_picture_2").image_data, nullptr);
  press("button_users_drag");
  touch_move(300, 410);
  touch_up(300, 410);
  EXPECT_EQ(sim().stage().find("container_main_user_picture_2"), nullptr) << "out of the pool";
  // Row 98 uses the slot that row 2 had, since 98 - 2 = 96 = 8 * 12. Its own picture has not been
  // answered, so an image here could only be left over from row 2.
  EXPECT_EQ(ctl("container_main_user_picture_98").image_data, nullptr)
      << "a control that served row 2 shows no picture of row 2";
  sim().http().reply(asked[5], std::string("pic6"));  // row 6's arrives out of the pool
  // Counted after row 6's answer, so it holds just the requests still open, those of the bottom
  // rows among them. Going back up must add none, because rows 1 to 6 have their pictures by then.
  size_t sent = 0;
  for (const auto* r : sim().http().pending()) sent += r->is_picture ? 1 : 0;
  press("button_users_drag");
  touch_move(300, 180);
  touch_up(300, 180);
  for (int j = 1; j <= 6; ++j) {
    const auto& holder = ctl("container_main_user_picture_" + std::to_string(j));
    ASSERT_NE(holder.image_data, nullptr) << j;
    EXPECT_EQ(std::string(holder.image_data->begin(), holder.image_data->end()),
              "pic" + std::to_string(j));
    EXPECT_EQ(holder.corner_radius, 15);
  }
  size_t again = 0;
  for (const auto* r : sim().http().pending()) again += r->is_picture ? 1 : 0;
  EXPECT_EQ(again, sent) << "the rows back in view had their pictures: none asked again";
}

}  // namespace
}  // namespace jr::testing

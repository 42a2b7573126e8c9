// The tellers' leaderboard: rows from the access reply, the scroll step, swipes, the arrow and
// the drag handle.
#include <algorithm>

#include "platform/input/keyboard_focus.h"
#include "support/browse_fixture.h"

namespace jr::testing {
namespace {

class LeaderboardTest : public BrowseTest {
 protected:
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
  std::vector<int> rows_shown() {
    std::vector<int> out;
    for (int j = 1; j <= app().total_users; ++j)
      if (visible("container_main_author_" + std::to_string(j))) out.push_back(j);
    return out;
  }
};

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
  EXPECT_EQ(app().flag_vertical_stop, 0);
  EXPECT_TRUE(visible("button_users_drag_click"));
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

}  // namespace
}  // namespace jr::testing

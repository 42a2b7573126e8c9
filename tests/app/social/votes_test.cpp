// Votes and reports on the simulator: the login prompt, the press pattern with its 1 s hold,
// the check_vote command and its answers (also after moving on), and the two-tap report.
#include "social_fixture.h"

namespace jr::testing {
namespace {

class VotesTest : public SocialTest {
 protected:
  // Joke 1 of three, heard here, so its vote controls show.
  void open_heard_joke(const std::string& edition = "EN") {
    TestTrailer t;
    t.heard = "101,102,103,";
    t.campaign = "0";
    open_joke(edition, jokes(3), 1, t);
    ASSERT_TRUE(visible("button_vote_plus"));
  }
  void vote_plus() {
    press("button_vote_plus");
    lift("button_vote_plus_click");
  }
  void vote_minus() {
    press("button_vote_minus");
    lift("button_vote_minus_click");
  }
  std::string voted() { return stored("voted"); }
};

TEST_F(VotesTest, LoggedOutAVoteAsksForTheLoginAndSendsNothing) {
  open_heard_joke();
  ASSERT_TRUE(visible("banc_score_green"));
  const size_t before = log_size();
  vote_plus();
  EXPECT_EQ(text("info"), msg(editions::Msg::YouNeedToBeLoggedInToVoteUp));
  for (const char* bar : {"banc_score_green", "banc_score_yellow", "banc_score_red"})
    EXPECT_FALSE(visible(bar)) << bar;
  EXPECT_EQ(text("text_banc_score"), "");
  EXPECT_TRUE(visible("button_fblogin_vot"));
  EXPECT_TRUE(commands_since(before).empty());
  EXPECT_TRUE(visible("button_vote_plus"));  // the press pattern put the idle image back
  EXPECT_FALSE(visible("button_vote_plus_click"));

  // The login beside the votes completes and hides that button.
  log_in("button_fblogin_vot");
  EXPECT_EQ(app().flag_login, 1);
  EXPECT_FALSE(visible("button_fblogin_vot"));
}

TEST_F(VotesTest, TheLoginTextOfEachButtonInItsEdition) {
  // SP words the two buttons' texts differently.
  open_heard_joke("SP");
  vote_plus();
  EXPECT_EQ(text("info"), msg(editions::Msg::YouNeedToBeLoggedInToVoteUp, "SP"));
  vote_minus();
  EXPECT_EQ(text("info"), msg(editions::Msg::YouNeedToBeLoggedInToVoteDown, "SP"));
  EXPECT_NE(msg(editions::Msg::YouNeedToBeLoggedInToVoteUp, "SP"),
            msg(editions::Msg::YouNeedToBeLoggedInToVoteDown, "SP"));
}

TEST_F(VotesTest, ACountedVoteAddsOneDimsTheControlsAndMarksTheJoke) {
  open_heard_joke();
  log_in();
  const size_t before = log_size();
  vote_plus();
  ASSERT_EQ(commands_since(before), std::vector<std::string>{"check_vote|PLUS|101|77"});
  EXPECT_FALSE(ctl("button_vote_plus").takes_touches);
  EXPECT_TRUE(ctl("button_vote_minus").takes_touches);  // the other button stays live
  EXPECT_EQ(voted(), "|");

  reply("login_ok");  // the login's own answer
  reply("secure_completed");
  reply("check_vote|PLUS|voted");
  EXPECT_EQ(app().counter_vote_plus, 4);  // the joke came with 3
  EXPECT_EQ(text("text_vote_plus"), "4");
  EXPECT_EQ(app().jokes.banc_vote_plus_list[1], "4");
  EXPECT_EQ(app().counter_vote_minus, 1);
  EXPECT_EQ(text("info"), msg(editions::Msg::VoteRegistered));
  EXPECT_EQ(app().flag_vote, 1);
  for (const char* n :
       {"button_vote_minus", "button_vote_plus", "text_vote_plus", "text_vote_minus"})
    EXPECT_DOUBLE_EQ(ctl(n).alpha, 0.3) << n;
  EXPECT_TRUE(ctl("button_vote_plus").takes_touches);
  EXPECT_TRUE(ctl("button_vote_minus").takes_touches);
  EXPECT_EQ(voted(), "|101|");

  // A second press on the same showing: refused without a request.
  const size_t again = log_size();
  vote_minus();
  EXPECT_EQ(text("info"), msg(editions::Msg::YouAlreadyVotedThisJoke));
  EXPECT_TRUE(commands_since(again).empty());
}

TEST_F(VotesTest, AVoteOnACountPast32BitsAddsOneWithoutOverflow) {
  struct Case {
    const char* from_server;  // both counts of the joke
    const char* score;
    const char* after_vote;
  };
  const Case cases[] = {
      {"2147483647", "50% funny from 4294967294 votes", "2147483648"},
      {"4294967296", "50% funny from 8589934592 votes", "4294967297"},
      // The kept bound stays the bound.
      {"99999999999999999999999", "50% funny from 18014398509481982 votes", "9007199254740991"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from_server);
    TearDown();
    SetUp();
    auto list = jokes(3);
    list[0].plus = c.from_server;
    list[0].minus = c.from_server;
    TestTrailer t;
    t.heard = "101,";
    t.campaign = "0";
    open_joke("EN", list, 1, t);
    EXPECT_EQ(text("text_banc_score"), c.score);
    log_in();
    vote_plus();
    app().on_reply("check_vote|PLUS|voted");
    EXPECT_EQ(text("text_vote_plus"), c.after_vote);
    EXPECT_EQ(app().jokes.banc_vote_plus_list[1], c.after_vote);
    EXPECT_EQ(text("info"), msg(editions::Msg::VoteRegistered));
  }
}

TEST_F(VotesTest, AVoteTheServerDidNotCountChangesNoCount) {
  TestTrailer t;
  t.heard = "101,";
  t.voted = "101,";  // voted in an earlier run: dimmed, still pressable
  t.campaign = "0";
  open_joke("EN", jokes(3), 1, t);
  EXPECT_DOUBLE_EQ(ctl("button_vote_minus").alpha, 0.3);
  log_in();
  const size_t before = log_size();
  vote_minus();
  ASSERT_EQ(commands_since(before), std::vector<std::string>{"check_vote|MINUS|101|77"});
  app().on_reply("check_vote|MINUS|already_voted");
  EXPECT_EQ(app().counter_vote_minus, 1);
  EXPECT_EQ(text("text_vote_minus"), "1");
  EXPECT_EQ(app().jokes.banc_vote_minus_list[1], "1");
  EXPECT_EQ(text("info"), msg(editions::Msg::YouAlreadyVotedThisJoke));
  EXPECT_EQ(app().flag_vote, 1);
  EXPECT_TRUE(ctl("button_vote_minus").takes_touches);
  EXPECT_EQ(voted(), "|101|");  // already held: not added twice
}

TEST_F(VotesTest, PlusThenMinusBeforeAnyAnswerEachAppliesByItsDirection) {
  open_heard_joke();
  log_in();
  const size_t before = log_size();
  vote_plus();
  vote_minus();
  EXPECT_EQ(commands_since(before),
            (std::vector<std::string>{"check_vote|PLUS|101|77", "check_vote|MINUS|101|77"}));
  app().on_reply("check_vote|MINUS|voted");
  EXPECT_EQ(app().counter_vote_minus, 2);
  EXPECT_EQ(app().counter_vote_plus, 3);
  app().on_reply("check_vote|PLUS|voted");
  EXPECT_EQ(app().counter_vote_plus, 4);
  EXPECT_EQ(text("text_vote_plus"), "4");
  EXPECT_EQ(text("text_vote_minus"), "2");
}

TEST_F(VotesTest, HoldingAButtonForASecondPopsItBackAndVotesNothing) {
  open_heard_joke();
  log_in();
  for (const std::string side : {"plus", "minus"}) {
    const std::string idle = "button_vote_" + side, pressed = idle + "_click";
    press(idle);
    EXPECT_TRUE(visible(pressed));
    EXPECT_FALSE(visible(idle));
    advance(999);
    EXPECT_TRUE(visible(pressed)) << side;
    advance(1);
    EXPECT_FALSE(visible(pressed)) << side;  // the lift has nothing left to land on
    EXPECT_TRUE(visible(idle)) << side;
    release();
  }
  // A new press restarts the one timer for the button now held.
  press("button_vote_plus");
  advance(600);
  lift("button_vote_plus_click");
  press("button_vote_minus");
  advance(600);  // 1200 ms after the first press, 600 after this one
  EXPECT_TRUE(visible("button_vote_minus_click"));
  advance(400);
  EXPECT_FALSE(visible("button_vote_minus_click"));
}

TEST_F(VotesTest, SlidingOffThePressedImageOnlyRestoresIt) {
  open_heard_joke();
  log_in();
  const size_t before = log_size();
  press("button_vote_plus");
  slide_off("button_vote_plus_click");
  EXPECT_FALSE(visible("button_vote_plus_click"));
  EXPECT_TRUE(visible("button_vote_plus"));
  EXPECT_TRUE(commands_since(before).empty());
}

TEST_F(VotesTest, AnAnswerAfterMovingOnBelongsToTheVotedJoke) {
  open_heard_joke();
  log_in();
  vote_plus();
  swipe_left();  // joke 2 (id 102) shows before the answer
  advance(2000);
  ASSERT_EQ(app().banc_id, 102);
  ASSERT_EQ(text("text_vote_plus"), "3");
  app().on_reply("check_vote|PLUS|voted");
  EXPECT_EQ(app().jokes.banc_vote_plus_list[1], "4");  // joke 1's count in the list
  EXPECT_EQ(app().jokes.banc_vote_plus_list[2], "3");
  EXPECT_EQ(app().counter_vote_plus, 3);  // joke 2's counters untouched
  EXPECT_EQ(text("text_vote_plus"), "3");
  EXPECT_EQ(app().flag_vote, 0);  // joke 2 may still be voted
  EXPECT_DOUBLE_EQ(ctl("button_vote_plus").alpha, 1);
  EXPECT_EQ(voted(), "|101|");
  EXPECT_TRUE(ctl("button_vote_plus").takes_touches);

  // Back on joke 1 the list's count shows, and its controls are dimmed as voted.
  swipe_right();
  EXPECT_EQ(text("text_vote_plus"), "4");
  EXPECT_DOUBLE_EQ(ctl("button_vote_plus").alpha, 0.3);
}

TEST_F(VotesTest, AFailedVoteRequestLetsTheUserVoteAgain) {
  open_heard_joke();
  log_in();
  reply("ok");  // the login command
  reply("secure_completed");
  vote_plus();
  ASSERT_FALSE(ctl("button_vote_plus").takes_touches);
  fail();
  EXPECT_TRUE(ctl("button_vote_plus").takes_touches);
  EXPECT_EQ(app().flag_vote, 0);
  EXPECT_EQ(text("info"), msg(editions::Msg::ConnectionDown));
  const size_t before = log_size();
  vote_plus();
  EXPECT_EQ(commands_since(before), std::vector<std::string>{"check_vote|PLUS|101|77"});
}

TEST_F(VotesTest, ARefusedLoginUnblocksTheButtonsAndAnErrorReplyDoesNot) {
  open_heard_joke();
  log_in();
  vote_plus();
  app().on_reply("db_error");
  EXPECT_FALSE(ctl("button_vote_plus").takes_touches);  // waits for an answer
  app().on_reply("secure_failed");
  EXPECT_EQ(text("info"), msg(editions::Msg::ThereIsAnIssueWithYourLogin));
  EXPECT_TRUE(ctl("button_vote_plus").takes_touches);
  EXPECT_EQ(app().flag_vote, 0);
}

TEST_F(VotesTest, ShortOrStrangeAnswers) {
  open_heard_joke();
  log_in();
  vote_plus();
  app().on_reply("check_vote|PLUS");  // no result: the handling stops before any change
  EXPECT_EQ(app().counter_vote_plus, 3);
  EXPECT_FALSE(ctl("button_vote_plus").takes_touches);
  EXPECT_EQ(voted(), "|");
  app().on_reply("check_vote|SIDEWAYS|voted");  // no direction: only the common step
  EXPECT_EQ(app().counter_vote_plus, 3);
  EXPECT_EQ(app().counter_vote_minus, 1);
  EXPECT_TRUE(ctl("button_vote_plus").takes_touches);
  EXPECT_EQ(voted(), "|101|");
  app().on_reply("checkvote|PLUS|voted");  // another reply kind altogether
  EXPECT_EQ(app().counter_vote_plus, 3);
}

TEST_F(VotesTest, TheReportTakesTwoTaps) {
  open_heard_joke();
  ctl("text_input_title").text = "Who knocks";
  const size_t before = log_size();
  tap("button_report_inactive");
  EXPECT_TRUE(visible("button_report"));
  EXPECT_EQ(ctl("text_button_report").text_color, 0xFF6701u);
  EXPECT_EQ(text("info"), msg(editions::Msg::SomethingWrongWithThisJoke));
  EXPECT_TRUE(commands_since(before).empty());

  tap("button_report");
  for (const char* n : {"button_report_inactive", "button_report", "text_button_report"})
    EXPECT_FALSE(visible(n)) << n;
  EXPECT_EQ(text("info"), msg(editions::Msg::TheJokeWasReported));
  EXPECT_EQ(commands_since(before), std::vector<std::string>{"click_report|101|Who knocks"});

  // Moving on and back, the listener's browsing passes over the reported joke.
  swipe_left();
  swipe_right();
  EXPECT_EQ(app().banc_temp_id, 0);
}

TEST_F(VotesTest, AReportedJokeIsPassedOverFromThenOn) {
  TestTrailer t;
  t.heard = "101,102,103,";
  t.campaign = "0";
  open_joke("EN", jokes(3), 2, t);
  ASSERT_EQ(app().banc_id, 102);
  tap("button_report_inactive");
  tap("button_report");
  EXPECT_EQ(stored("voted").find("102"), std::string::npos);
  EXPECT_EQ(stored("reported"), "|102|");
  EXPECT_EQ(store().pending(), 0u) << "the reported mark is saved at once";

  // Forward and back by swipes and arrows: joke 2 is never shown again.
  swipe_right();
  EXPECT_EQ(app().banc_id, 101);
  swipe_left();
  EXPECT_EQ(app().banc_id, 103);
  EXPECT_EQ(app().banc_temp_id, 3);
  tap_left_arrow();
  EXPECT_EQ(app().banc_id, 101);
  tap_right_arrow();
  EXPECT_EQ(app().banc_id, 103);

  // Only reported jokes ahead: a forward step stays.
  tap("button_report_inactive");
  tap("button_report");
  swipe_right();
  EXPECT_EQ(app().banc_id, 101);
  swipe_left();
  EXPECT_EQ(app().banc_id, 101);

  // A new list that starts on a reported joke (listen-all from home) passes on too.
  swipe_right();
  ASSERT_EQ(app().banc_temp_id, 0);
  tap("button_listen_one");
  auto list = jokes(3);
  std::swap(list[0], list[1]);  // 102, 101, 103, with 102 and 103 reported
  reply(joke_list_reply("search", "ALL", list));
  EXPECT_EQ(app().banc_temp_id, 2);
  EXPECT_EQ(app().banc_id, 101);
}

TEST_F(VotesTest, MovingOnAfterTheFirstTapDisarmsTheReport) {
  open_heard_joke();
  tap("button_report_inactive");
  swipe_left();
  EXPECT_FALSE(visible("button_report"));
  EXPECT_TRUE(visible("button_report_inactive"));
  EXPECT_EQ(ctl("text_button_report").text_color, 0x999999u);
}

}  // namespace
}  // namespace jr::testing

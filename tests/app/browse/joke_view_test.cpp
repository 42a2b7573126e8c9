// The joke view as updateBanc leaves it: counter, score band, length, go-to label, vote
// controls, the strong-language warning, the player reset and the view under an open panel.
#include <cmath>

#include "support/browse_fixture.h"

namespace jr::testing {
namespace {

// Positions in these tests are 1-based and 0 is the home screen, while the vector from jokes() is
// 0-based, so list[i] is joke i + 1. Ids run from 101, which makes the fifth joke 105.
class JokeViewTest : public BrowseTest {};

TEST_F(JokeViewTest, ScoreBandsFromTheVotes) {
  struct Case {
    const char *plus, *minus, *text, *bar;
    uint32_t colour;
  };
  // Percentages are rounded up: 20 of 27 is 74.07 and shows as 75, 1 of 3 is 33.3 and shows as 34.
  // With one vote or none there is neither text nor bar, hence the empty string and the null bar
  // in the last two rows.
  const Case cases[] = {
      {"3", "1", "75% funny from 4 votes", "banc_score_green", 0x006600},
      {"20", "7", "75% funny from 27 votes", "banc_score_green", 0x006600},
      {"1", "1", "50% funny from 2 votes", "banc_score_yellow", 0x936E00},
      {"1", "2", "34% funny from 3 votes", "banc_score_red", 0xEC4141},
      {"1", "0", "", nullptr, 0},
      {"0", "0", "", nullptr, 0},
  };
  auto list = jokes(static_cast<int>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    list[i].plus = cases[i].plus;
    list[i].minus = cases[i].minus;
  }
  open_joke("EN", list, 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(std::string(c.plus) + " for, " + c.minus + " against");
    // open_joke already stands on the first case; each later case is one joke further on.
    if (i > 0) swipe_left();
    EXPECT_EQ(text("text_banc_score"), c.text);
    // All three bars are looked at for every case, so a bar left over from the joke before would
    // fail here even when the right one is shown too.
    for (const char* bar : {"banc_score_green", "banc_score_yellow", "banc_score_red"})
      EXPECT_EQ(visible(bar), c.bar != nullptr && std::string(bar) == c.bar) << bar;
    if (c.bar) {
      EXPECT_EQ(ctl("text_banc_score").text_color, c.colour);
    }
  }
}

TEST_F(JokeViewTest, FieldsAndLengthAsMinutesAndSeconds) {
  // The length arrives as a string of seconds. 75 becomes 1 minute and 15 seconds; the seconds are
  // padded to two digits (61 gives 1:01), the minutes are not.
  const std::pair<const char*, const char*> lengths[] = {
      {"0", "0:00"}, {"59", "0:59"}, {"61", "1:01"}, {"75", "1:15"}, {"600", "10:00"}};
  auto list = jokes(5);
  for (size_t i = 0; i < 5; ++i) list[i].length = lengths[i].first;
  list[1].listens = "7";
  list[1].date = "3 dec 2026";
  open_joke("EN", list, 1);
  for (int p = 1; p <= 5; ++p) {
    if (p > 1) swipe_left();
    EXPECT_EQ(text("text_counter"), lengths[p - 1].second);
    EXPECT_EQ(text("txt_banc_id"), "Joke " + std::to_string(p) + " of 5");
    EXPECT_EQ(text("text_banc_title"), "Joke number " + std::to_string(p));
    EXPECT_EQ(text("text_author"), "by Teller " + std::to_string(p));
    if (p == 2) {
      EXPECT_EQ(text("text_ascultari"), "Listened 7 times");
      EXPECT_EQ(text("text_banc_date"), "3 dec 2026");
    }
  }
  // Position 5 is still open here. The id is held as a double but stored as plain text without
  // decimals.
  EXPECT_DOUBLE_EQ(app().banc_id, 105);
  EXPECT_EQ(stored("banc_id_actual"), "105");
}

TEST_F(JokeViewTest, FrenchCounter) {
  open_joke("FR", jokes(3), 2);
  EXPECT_EQ(text("txt_banc_id"), "Blague 2 de 3");
}

// In a list of ten, joke 5 still belongs to the first half and offers the way to the end with
// "asc"; joke 6 is the first of the second half and turns both label and stored option round.
TEST_F(JokeViewTest, GoToLabelByHalfOfTheList) {
  open_joke("EN", jokes(10), 5);
  EXPECT_EQ(text("text_sort"), "go to last");
  EXPECT_EQ(stored("sort_option"), "asc");
  EXPECT_TRUE(visible("button_sageata_right"));
  swipe_left();
  EXPECT_EQ(text("text_sort"), "go to first");
  EXPECT_EQ(stored("sort_option"), "desc");
  EXPECT_TRUE(visible("button_sageata_right"));
  // Four swipes, from joke 6 to joke 10, where only the right arrow goes.
  for (int p = 7; p <= 10; ++p) swipe_left();
  EXPECT_EQ(app().banc_temp_id, 10);
  EXPECT_FALSE(visible("button_sageata_right"));
  EXPECT_TRUE(visible("button_sageata_left"));
}

// Joke 1 of 1 lies past the half of 0.5, so the label points to the start; it is also the last
// joke, so there is no right arrow.
TEST_F(JokeViewTest, ListOfOneIsAlreadyTheSecondHalf) {
  open_joke("EN", jokes(1), 1);
  EXPECT_EQ(text("text_sort"), "go to first");
  EXPECT_EQ(stored("sort_option"), "desc");
  EXPECT_FALSE(visible("button_sageata_right"));
}

TEST_F(JokeViewTest, VoteControlsByPlayedAndVoted) {
  TestTrailer t;
  t.heard = "101,102,";  // joke 1 heard, joke 2 heard and voted
  t.voted = "102,103,";  // joke 3 voted but not heard here, joke 4 neither
  struct Case {
    bool shown;
    double alpha;
  };
  // A heard joke shows its vote controls, dimmed to 0.3 once voted. A joke not heard hides them
  // even if it was voted on, and their alpha must be back at 1, so the dimming of joke 2 may not
  // carry over to joke 3.
  const Case cases[] = {{true, 1}, {true, 0.3}, {false, 1}, {false, 1}};
  open_joke("EN", jokes(4), 1, t);
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE("joke " + std::to_string(p));
    if (p > 1) swipe_left();
    for (const char* n :
         {"button_vote_minus", "button_vote_plus", "text_vote_minus", "text_vote_plus"}) {
      EXPECT_EQ(visible(n), cases[p - 1].shown) << n;
      EXPECT_DOUBLE_EQ(ctl(n).alpha, cases[p - 1].alpha) << n;
    }
  }
  // Read at joke 4, whose controls are hidden: the vote counts are filled in all the same.
  EXPECT_EQ(text("text_vote_plus"), "3");
  EXPECT_EQ(text("text_vote_minus"), "1");
}

// Joke 2 carries no flag between two that do, so the warning has to be set and cleared on the way
// forward and cleared again on the way back.
TEST_F(JokeViewTest, StrongLanguageWarningAppearsAndClears) {
  auto list = jokes(3);
  list[0].porcusor = "1";
  list[2].porcusor = "1";
  open_joke("EN", list, 1);
  EXPECT_EQ(text("info"), "Joke contains strong language!");
  swipe_left();
  EXPECT_EQ(text("info"), "");
  swipe_left();
  EXPECT_EQ(text("info"), "Joke contains strong language!");
  swipe_right();
  EXPECT_EQ(text("info"), "");
}

TEST_F(JokeViewTest, MovingWhileTheJokeDownloadsCancelsItAndResetsThePlayer) {
  open_joke("EN", jokes(3), 1);
  // A joke's MP3 on its way, the player half-way.
  platform::HttpRequest get;
  get.url = "http://127.0.0.1:8080/en/data/101.mp3";
  // A real request goes out through the platform, so that the move has something pending to
  // cancel; its id in sound_download is what links it to the player.
  const auto id = sim().platform().http.send(get, {});
  app().sound_download = id;
  app().flag_sound_loading = 1;
  app().loaded = 1;
  // From here on the player is put half-way by hand. Each of these values differs from its reset
  // state, otherwise the checks after the swipe would pass without any reset.
  app().channel_voice_pos = 1200;
  ctl("progressBar").scale_x = 0.4;
  ctl("player_actual").x = 150;
  ctl("button_play").visible = false;
  ctl("button_pause").visible = true;
  swipe_left();
  EXPECT_EQ(sim().http().request(id).state, sim::RequestState::Cancelled);
  EXPECT_EQ(app().flag_sound_loading, 0);
  EXPECT_EQ(app().loaded, 0);
  EXPECT_EQ(app().channel_voice_pos, 0);
  EXPECT_EQ(ctl("progressBar").scale_x, 0);
  // The player's marker rests at x 33, not at 0 like the bar's scale.
  EXPECT_EQ(ctl("player_actual").x, 33);
  EXPECT_TRUE(visible("button_play"));
  EXPECT_FALSE(visible("button_pause"));
  EXPECT_FALSE(visible("button_pause_mouseover"));
  // A download already over: moving again cancels nothing more and fails nothing.
  swipe_left();
  EXPECT_EQ(app().flag_sound_loading, 0);
}

TEST_F(JokeViewTest, ReportStartsOverForEveryJoke) {
  open_joke("EN", jokes(3), 1);
  // The first tap of a report armed the second.
  ctl("button_report").visible = true;
  // The armed state is set by hand rather than by tapping, so the test depends only on what a move
  // to another joke puts back: the inactive button, the grey label and no login button for the
  // vote.
  ctl("button_report_inactive").visible = false;
  ctl("text_button_report").text_color = 0xEC4141;
  ctl("button_fblogin_vot").visible = true;
  swipe_left();
  EXPECT_FALSE(visible("button_report"));
  EXPECT_TRUE(visible("button_report_inactive"));
  EXPECT_TRUE(visible("text_button_report"));
  EXPECT_EQ(ctl("text_button_report").text_color, 0x999999u);
  EXPECT_FALSE(visible("button_fblogin_vot"));
}

TEST_F(JokeViewTest, FirstJokeLabelsTheLeftArrowHome) {
  open_joke("EN", jokes(3), 1);
  EXPECT_EQ(text("text_button_listen_one"), "home");
  EXPECT_EQ(ctl("text_button_listen_one").x, 38);
  EXPECT_EQ(ctl("text_button_listen_one").y, 50);
  swipe_left();
  // The label belongs to joke 1 only, where the left arrow leads to the home screen; from joke 2
  // on it leads to a joke and the text is emptied.
  EXPECT_EQ(text("text_button_listen_one"), "");
}

TEST_F(JokeViewTest, RomanianFirstJokeLabelsTheLeftArrowRadio) {
  open_joke("RO_KZ", jokes(3), 1);
  EXPECT_EQ(text("text_button_listen_one"), "radio");
}

// Position 0 has no joke, so the stored id becomes a NaN held as a double instead of the usual
// digits. Code that reads banc_id_actual back has to cope with that.
TEST_F(JokeViewTest, HomeStoresAnIdThatIsNoNumber) {
  open_joke("EN", jokes(3), 1);
  swipe_right();
  ASSERT_EQ(app().banc_temp_id, 0);
  auto v = edition_store("en_stored_data").get("banc_id_actual");
  // The value is dereferenced below, and std::get throws on another alternative, so both checks
  // must stop the test rather than just record a failure.
  ASSERT_TRUE(v.has_value());
  ASSERT_TRUE(std::holds_alternative<double>(*v));
  // NaN compares unequal to itself, so an equality check could not succeed here.
  EXPECT_TRUE(std::isnan(std::get<double>(*v)));
  EXPECT_EQ(stored("sort_option"), "asc");
}

TEST_F(JokeViewTest, MovingWithThePanelOpenKeepsTheViewHidden) {
  open_joke("EN", jokes(4), 2);
  swipe_up();
  advance(200);
  ASSERT_EQ(app().flag_footer, 1);
  // The go-to button and the search reply move without looking at the panel.
  app().moveLeft();
  // Waits until well after a slide would be over, so that the checks also catch a control shown
  // late.
  advance(1000);
  EXPECT_EQ(app().banc_temp_id, 3);
  EXPECT_EQ(text("text_banc_title"), "Joke number 3");
  EXPECT_TRUE(joke_view_hidden());
  EXPECT_FALSE(visible("footer_off"));
}

}  // namespace
}  // namespace jr::testing

// The home screen per edition, what the access reply lands on, and the live radio of the
// Romanian editions: start, stop, failure, and stopping whenever all sound stops.
#include "support/browse_fixture.h"

namespace jr::testing {
namespace {

// Adds nothing to BrowseTest; it gives these tests a group of their own. They start with
// launch_into, which brings the chosen edition to its home screen.
class HomeRadioTest : public BrowseTest {};

TEST_F(HomeRadioTest, PerEditionHomeScreen) {
  struct Case {
    const char *edition, *picture, *placeholder;
    double label_y;
    bool radio;
  };
  // Only the two Romanian editions offer the radio. The label sits at 118 for FR, IT and SP and at
  // 124 for the others, while its x stays at 212.
  const Case cases[] = {
      {"RO_KZ", "background_radio_ro_kz", "Caută banc / bancher", 124, true},
      {"RO", "background_radio_ro", "Caută banc / bancher", 124, true},
      {"EN", "background_radio_en", "Search joke / joker", 124, false},
      {"FR", "background_radio_fr", "Recherche blague(ur)", 118, false},
      {"IT", "background_radio_it", "Cerca barzelletta", 118, false},
      {"PT_BR", "background_radio_pt_br", "Buscar piada / piadista", 124, false},
      {"PT_PT", "background_radio_pt_pt", "Procurar piada", 124, false},
      {"SP", "background_radio_sp", "Busca un chiste", 118, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition);
    // Each edition gets a fresh app, so a picture or button left visible by the previous one
    // cannot satisfy the checks.
    TearDown();
    SetUp();
    launch_into(c.edition, jokes(3));
    EXPECT_TRUE(visible(c.picture));
    EXPECT_EQ(text("text_search"), c.placeholder);
    EXPECT_EQ(ctl("text_button_listen_one").y, c.label_y);
    EXPECT_EQ(ctl("text_button_listen_one").x, 212);
    EXPECT_EQ(ctl("text_button_listen_one").text_color, 0xFFFFFFu);
    EXPECT_FALSE(text("text_button_listen_one").empty());
    EXPECT_EQ(visible("button_play_radio"), c.radio);
    // Holds for the radio editions too: the stop button appears when the radio is started.
    EXPECT_FALSE(visible("button_stop_radio"));
  }
}

TEST_F(HomeRadioTest, EnglishListenAllLabel) {
  launch_into("EN", jokes(3));
  // The four leading spaces are part of the label and must stay in the text.
  EXPECT_EQ(text("text_button_listen_one"), "    All jokes");
}

TEST_F(HomeRadioTest, AccessReplyLandsOnACompleteHomeScreen) {
  TestTrailer t;
  // Eight tellers are two more than fit, so the loop at the end can tell rows 7 and 8, which stay
  // hidden, from the six in view.
  t.tellers.resize(8);
  launch_into("RO", jokes(3), t);
  EXPECT_EQ(app().banc_temp_id, 0);
  EXPECT_EQ(ctl("header").y, 90);
  EXPECT_FALSE(visible("footer_off"));
  EXPECT_TRUE(visible("footer_off_main"));
  EXPECT_EQ(ctl("footer_off_main").y, 460);
  for (const char* n : {"button_like_radio", "button_share_radio", "button_listen_one",
                        "button_users_drag", "users_bar", "logo", "main_author_arrow",
                        "container_main_users_title", "button_play_radio"})
    EXPECT_TRUE(visible(n)) << n;
  for (const char* n : {"button_ear", "button_score", "button_ear_click", "button_score_click"})
    EXPECT_FALSE(visible(n)) << n;
  EXPECT_EQ(ctl("button_menu").x, -5);
  EXPECT_EQ(ctl("logo").y, 143);
  EXPECT_EQ(ctl("main_author_arrow").y, 445);
  EXPECT_EQ(ctl("button_like_radio").x, 37);
  EXPECT_EQ(ctl("button_share_radio").x, 64);
  EXPECT_EQ(ctl("button_play_radio").x, 152);
  EXPECT_TRUE(joke_view_hidden());
  // Six tellers' rows in view.
  for (int j = 1; j <= 8; ++j) {
    const std::string n = "container_main_author_" + std::to_string(j);
    EXPECT_EQ(visible(n), j <= 6) << n;
  }
}

TEST_F(HomeRadioTest, JokeViewTakesTheHomeScreenDownAndBack) {
  TestTrailer t;
  // Three tellers fit without scrolling, so row 3 must be visible again after the way back.
  t.tellers.resize(3);
  launch_into("EN", jokes(3), t);
  tap_right_arrow();
  EXPECT_EQ(ctl("header").y, 0);
  EXPECT_TRUE(visible("footer_off"));
  EXPECT_FALSE(visible("footer_off_main"));
  // One to the left of its place on the home screen, where it is -5.
  EXPECT_EQ(ctl("button_menu").x, -6);
  for (const char* n : {"background_radio_en", "logo", "users_bar", "container_main_users_title",
                        "container_main_author_1", "container_main_user_score_2",
                        "button_listen_one", "button_like_radio"})
    EXPECT_FALSE(visible(n)) << n;
  EXPECT_TRUE(visible("button_ear"));
  EXPECT_TRUE(visible("button_score"));
  EXPECT_TRUE(joke_view_shown());
  // Stands for text a person typed. Returning home must put the edition's placeholder back in its
  // place.
  ctl("text_search").text = "someone";
  swipe_right();
  EXPECT_TRUE(visible("container_main_author_3"));
  EXPECT_TRUE(visible("logo"));
  EXPECT_EQ(text("text_search"), "Search joke / joker");
}

TEST_F(HomeRadioTest, RadioPlaysTheStreamAndStops) {
  TestTrailer t;
  t.stream = "http://radio.test/live.mp3";
  launch_into("RO", jokes(3), t);
  tap("button_play_radio");
  // Guards the back() that follows, which needs a list that is not empty.
  ASSERT_FALSE(commands_sent().empty());
  // The radio is reported like a play, with 0 where the joke would stand; position 0 is also the
  // home screen's.
  EXPECT_EQ(commands_sent().back(), "click_play|0|");
  ASSERT_EQ(sim().streams().opened().size(), 1u);
  EXPECT_EQ(sim().streams().opened()[0], "http://radio.test/live.mp3");
  EXPECT_TRUE(visible("button_stop_radio"));
  EXPECT_FALSE(visible("button_play_radio"));
  // The stream is opened by the tap, but its sound is checked only after it has had time to start.
  // One active channel then means the radio plays alone.
  advance(100);
  EXPECT_EQ(sim().mixer().active_channels(), 1);
  EXPECT_TRUE(sim().mixer().playing(app().channel_radio));
  EXPECT_DOUBLE_EQ(sim().mixer().transform(app().channel_radio).volume, 1);
  EXPECT_DOUBLE_EQ(sim().mixer().transform(app().channel_radio).pan, 0);
  tap("button_stop_radio");
  EXPECT_EQ(sim().mixer().active_channels(), 0);
  EXPECT_TRUE(visible("button_play_radio"));
  EXPECT_FALSE(visible("button_stop_radio"));
}

TEST_F(HomeRadioTest, StreamFailureShowsTheRadioText) {
  launch_into("RO", jokes(3));
  // Set before the tap, so the stream fails on opening. The failure is reported later, which is
  // why the clock moves before the text is read.
  sim().streams().fail_with("connection refused");
  tap("button_play_radio");
  advance(20);
  EXPECT_EQ(text("info"),
            "Ups.. A picat radioul.. L-ai stricat :)\nTe rugăm să încerci mai târziu..");
  EXPECT_EQ(ctl("info").y, 400);
  EXPECT_TRUE(visible("button_play_radio"));
  EXPECT_FALSE(visible("button_stop_radio"));
  EXPECT_EQ(sim().mixer().active_channels(), 0);
}

TEST_F(HomeRadioTest, StreamDroppedWhilePlayingOffersItAgain) {
  launch_into("RO_KZ", jokes(3));
  tap("button_play_radio");
  advance(50);
  // Here the stream breaks off after it had started. The outcome is the same as for a failed
  // opening: info moves to 400 and the play button replaces the stop button.
  sim().streams().drop_all("stream ended");
  advance(50);
  EXPECT_EQ(ctl("info").y, 400);
  EXPECT_TRUE(visible("button_play_radio"));
  EXPECT_FALSE(visible("button_stop_radio"));
}

TEST_F(HomeRadioTest, FailureOfAStoppedStreamIsIgnored) {
  launch_into("RO", jokes(3));
  sim().streams().fail_with("connection refused");
  tap("button_play_radio");
  // Once the person has stopped the radio, a late failure must not put the error text on the
  // screen or move info to 400.
  tap("button_stop_radio");  // before the failure is reported
  advance(20);
  EXPECT_EQ(text("info"), "");
  EXPECT_NE(ctl("info").y, 400);
}

TEST_F(HomeRadioTest, OpeningTheMenuStopsTheRadio) {
  launch_into("RO", jokes(3));
  tap("button_play_radio");
  advance(50);
  // Makes sure the radio is really sounding; otherwise the zero after opening the menu would prove
  // nothing.
  ASSERT_EQ(sim().mixer().active_channels(), 1);
  tap("button_menu");
  EXPECT_EQ(sim().mixer().active_channels(), 0);
  EXPECT_FALSE(visible("button_stop_radio"));
  // The play button is checked after the menu has closed, when the home screen's controls can be
  // touched again.
  close_menu();
  EXPECT_TRUE(visible("button_play_radio"));
  EXPECT_FALSE(visible("button_stop_radio"));
}

TEST_F(HomeRadioTest, RadioStopsWheneverAllSoundStops) {
  launch_into("RO", jokes(3));
  // Leaving the home screen.
  tap("button_play_radio");
  advance(50);
  tap_right_arrow();
  EXPECT_EQ(sim().mixer().active_channels(), 0);
  // Zero means no radio channel. A stale number left here could later be taken for a running
  // radio.
  EXPECT_EQ(app().channel_radio, 0u);
  // Anything else stopping all sound.
  swipe_right();
  wait_until_touchable("button_play_radio");
  tap("button_play_radio");
  advance(50);
  // Called on the mixer and not through the app, so channel_radio must be cleared as a result of
  // the stop itself, whoever asks for it.
  sim().mixer().stop_all();
  EXPECT_EQ(app().channel_radio, 0u);
  // Opening the record panel over the home screen. The stop button is still shown after a stop
  // from elsewhere: a person presses it, then play.
  tap("button_stop_radio");
  tap("button_play_radio");
  advance(50);
  // The panel is opened from the home screen's own footer, with the radio sounding again, so this
  // covers a third way to silence.
  tap("footer_off_main");
  EXPECT_EQ(sim().mixer().active_channels(), 0);
}

}  // namespace
}  // namespace jr::testing

// The record panel: opening and closing moves, the gesture flags across the 0.1 s and 0.5 s
// animations, the one advert of the first close, and the panel over the home screen.
#include "support/browse_fixture.h"

namespace jr::testing {
namespace {

class PanelTest : public BrowseTest {
 protected:
  double rest_y(const std::string& n) { return app().init_pos_vert_of(n); }
};

TEST_F(PanelTest, GestureFlagsAcrossTheAnimations) {
  open_joke("EN", jokes(3), 1);
  swipe_up();
  EXPECT_EQ(app().flag_footer, 1);
  EXPECT_EQ(app().flag_vertical_up, 0);
  EXPECT_EQ(app().flag_vertical_down, 0);
  swipe_down();  // the opening moves still run: no close
  EXPECT_EQ(app().flag_footer, 1);
  advance(50);
  swipe_down();
  EXPECT_EQ(app().flag_footer, 1);
  advance(70);  // past 0.1 s
  EXPECT_EQ(app().flag_vertical_down, 1);
  EXPECT_EQ(app().flag_vertical_up, 0);
  EXPECT_TRUE(visible("grey_cover"));
  EXPECT_EQ(ctl("grey_cover").y, -426);

  swipe_down();
  EXPECT_EQ(app().flag_footer, 0);
  EXPECT_EQ(app().flag_vertical_up, 0);
  EXPECT_EQ(app().flag_vertical_down, 0);
  EXPECT_FALSE(visible("grey_cover"));
  advance(300);
  swipe_up();  // the closing moves run for 0.5 s: no reopen
  EXPECT_EQ(app().flag_footer, 0);
  advance(250);
  EXPECT_EQ(app().flag_vertical_up, 1);
  EXPECT_EQ(app().flag_vertical_down, 0);
  swipe_up();
  EXPECT_EQ(app().flag_footer, 1);
}

TEST_F(PanelTest, ControlsMoveFromAndBackToTheirRestingPlaces) {
  open_joke("EN", jokes(3), 1);
  const double footer = rest_y("footer"), close = rest_y("button_movedown");
  const double title = rest_y("text_input_title"), footer_off = rest_y("footer_off");
  swipe_up();
  advance(200);
  EXPECT_DOUBLE_EQ(ctl("footer").y, footer - 395);
  EXPECT_DOUBLE_EQ(ctl("button_movedown").y, close - 560);
  EXPECT_DOUBLE_EQ(ctl("text_input_title").y, title - 395);
  EXPECT_DOUBLE_EQ(ctl("button_record").y, 207);
  EXPECT_DOUBLE_EQ(ctl("text_button_record").y, 228);
  EXPECT_DOUBLE_EQ(ctl("button_record").x, 128);
  EXPECT_DOUBLE_EQ(ctl("button_record_click").y, 207);
  EXPECT_DOUBLE_EQ(ctl("button_trimite").x, 173);
  EXPECT_DOUBLE_EQ(ctl("text_button_trimite").x, 179);
  EXPECT_FALSE(visible("footer_off"));
  EXPECT_TRUE(joke_view_hidden());
  EXPECT_DOUBLE_EQ(ctl("grey_cover").alpha, 0.9);
  EXPECT_EQ(ctl("info").text_color, 0xFF0000u);

  tap("button_movedown");
  advance(50);  // closing from 395 above, not from where the open left them
  EXPECT_GT(ctl("footer").y, footer - 395);
  advance(1000);
  EXPECT_DOUBLE_EQ(ctl("footer").y, footer);
  EXPECT_DOUBLE_EQ(ctl("button_movedown").y, close);
  EXPECT_DOUBLE_EQ(ctl("footer_off").y, footer_off);
  EXPECT_DOUBLE_EQ(ctl("button_record").x, 226);
  EXPECT_DOUBLE_EQ(ctl("button_record_click").y, 475);
  EXPECT_TRUE(visible("footer_off"));
  EXPECT_TRUE(joke_view_shown());
  EXPECT_EQ(ctl("info").text_color, 0x0088B6u);
  EXPECT_EQ(ctl("grey_cover").y, -16);
}

TEST_F(PanelTest, LoggedInTheSendButtonIsCentred) {
  open_joke("EN", jokes(3), 1);
  app().flag_login = 1;
  swipe_up();
  const auto& b = ctl("button_trimite");
  EXPECT_DOUBLE_EQ(b.x, (320 - b.width) / 2);
}

TEST_F(PanelTest, FirstCloseOffersTheAdvertOnce) {
  open_joke("EN", jokes(3), 1);
  EXPECT_EQ(app().flag_admob_move_down, 1);
  EXPECT_FALSE(touchable("button_movedown"));  // no close button before the panel opens
  swipe_down();                                // and closing a panel never opened: no advert
  EXPECT_EQ(app().flag_admob_move_down, 1);
  advance(600);
  swipe_up();
  EXPECT_EQ(app().flag_admob_move_down, 0);
  advance(200);
  app().flag_admob = 1;
  swipe_down();
  EXPECT_EQ(app().flag_admob_move_down, 2);
  EXPECT_EQ(app().admob_ad_type, "down");  // flag_admob was cleared, so the advert came due
  advance(600);
  swipe_up();
  advance(200);
  app().flag_admob = 1;
  swipe_down();
  EXPECT_EQ(app().flag_admob_move_down, 2);
  EXPECT_EQ(app().flag_admob, 1);  // later closes leave the advert state alone
}

TEST_F(PanelTest, UpSwipeWithTheMenuOpenOnlyClosesTheMenu) {
  open_joke("EN", jokes(3), 1);
  tap("button_menu");
  ASSERT_TRUE(visible("background_menu"));
  swipe_up();
  EXPECT_FALSE(visible("background_menu"));
  EXPECT_EQ(app().flag_footer, 0);
}

TEST_F(PanelTest, VerticalStopBlocksBothSwipes) {
  open_joke("EN", jokes(3), 1);
  app().flag_vertical_stop = 0;
  swipe_up();
  EXPECT_EQ(app().flag_footer, 0);
  app().flag_vertical_stop = 1;
  swipe_up();
  advance(200);
  app().flag_vertical_stop = 0;
  swipe_down();
  EXPECT_EQ(app().flag_footer, 1);
  tap("grey_cover");  // a tap on the cover closes only when vertical moves are allowed
  EXPECT_EQ(app().flag_footer, 1);
  app().flag_vertical_stop = 1;
  tap("grey_cover");
  EXPECT_EQ(app().flag_footer, 0);
}

TEST_F(PanelTest, HomeScreenOpensOnlyByItsFooter) {
  launch_into("RO", jokes(3));
  swipe_up();
  EXPECT_EQ(app().flag_footer, 0);
  tap("footer_off_main");
  EXPECT_EQ(app().flag_footer, 1);
  // The upper part of the home screen stays above the panel.
  for (const char* n : {"background_radio_ro", "button_listen_one", "button_like_radio",
                        "button_share_radio", "button_play_radio"})
    EXPECT_TRUE(visible(n)) << n;
  EXPECT_FALSE(visible("txt_banc_id"));
  EXPECT_FALSE(visible("button_ear"));
  EXPECT_FALSE(visible("button_score"));
  EXPECT_TRUE(joke_view_hidden());
  advance(200);
  swipe_down();
  advance(1000);
  EXPECT_EQ(app().flag_footer, 0);
  EXPECT_TRUE(visible("txt_banc_id"));
  EXPECT_TRUE(visible("button_play_radio"));
  EXPECT_TRUE(joke_view_hidden());
  EXPECT_TRUE(visible("footer_off_main"));
  EXPECT_FALSE(visible("footer_off"));
}

TEST_F(PanelTest, NoRadioButtonOverTheEnglishHomeScreen) {
  launch_into("EN", jokes(3));
  tap("footer_off_main");
  EXPECT_FALSE(visible("button_play_radio"));
  EXPECT_TRUE(visible("background_radio_en"));
}

}  // namespace
}  // namespace jr::testing

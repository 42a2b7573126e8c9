// The side menu and the screen-wide tap handler: placements per screen and edition, the filter
// entries, closing by an unlisted tap, the dispatch of the menu's own entries.
#include "support/browse_fixture.h"

namespace jr::testing {
namespace {

class MenuTest : public BrowseTest {};

TEST_F(MenuTest, PlacementsOnBothScreens) {
  struct Case {
    const char* edition;
    bool home;
    double background, country_entry, login, like_text;
  };
  const Case cases[] = {
      {"EN", true, -70, 7, 98, 160},       {"EN", false, 0, 77, 168, 230},
      {"IT", true, -70, 7, 98, 150},       {"IT", false, 0, 77, 168, 220},
      {"RO_KZ", true, -140, -63, 28, 100}, {"RO_KZ", false, -70, -100, 98, 170},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.edition) + (c.home ? " home" : " joke view"));
    TearDown();
    SetUp();
    open_joke(c.edition, jokes(3), c.home ? 0 : 1);
    tap("button_menu");
    EXPECT_TRUE(visible("background_menu"));
    EXPECT_EQ(ctl("background_menu").y, c.background);
    EXPECT_EQ(ctl("button_country_menu").y, c.country_entry);
    EXPECT_EQ(ctl("button_fblogin_menu").y, c.login);
    EXPECT_EQ(ctl("text_like_page_menu").y, c.like_text);
    EXPECT_EQ(ctl("info").y, 305);
    if (std::string(c.edition) == "RO_KZ") {
      // No edition switch: its entry lies wholly above the screen.
      EXPECT_LE(ctl("button_country_menu").bottom(), 0);
      EXPECT_LE(ctl("text_country_menu").bottom(), 0);
    }
    if (c.home) {
      EXPECT_FALSE(visible("footer_off"));
      EXPECT_TRUE(visible("footer_off_main"));
      EXPECT_TRUE(joke_view_hidden());
      EXPECT_TRUE(
          visible(std::string("background_radio_") + (c.edition == std::string("EN")   ? "en"
                                                      : c.edition == std::string("IT") ? "it"
                                                                                       : "ro_kz")));
    }
  }
}

TEST_F(MenuTest, FilterEntriesShowTheFilterState) {
  open_joke("EN", jokes(3), 1);
  app().ear = "on";
  tap("button_menu");
  EXPECT_TRUE(visible("button_ear_click_menu"));
  EXPECT_FALSE(visible("button_ear_menu"));
  EXPECT_EQ(ctl("text_ear_menu").text_color, 0xFFFFFFu);
  EXPECT_TRUE(visible("button_score_menu"));
  EXPECT_FALSE(visible("button_score_click_menu"));
  EXPECT_EQ(ctl("text_score_menu").text_color, 0xCCCCCCu);
  EXPECT_FALSE(visible("button_fblogout_menu"));
  close_menu();
  // On the home screen the filters always show off.
  swipe_right();
  app().flag_login = 1;
  tap("button_menu");
  EXPECT_TRUE(visible("button_ear_menu"));
  EXPECT_FALSE(visible("button_ear_click_menu"));
  EXPECT_EQ(ctl("text_ear_menu").text_color, 0xCCCCCCu);
  EXPECT_TRUE(visible("button_fblogout_menu"));
}

TEST_F(MenuTest, UnlistedTapClosesTheMenuAndPutsInfoBack) {
  open_joke("EN", jokes(3), 1);
  tap("button_menu");
  EXPECT_EQ(ctl("info").text_color, 0xFFE362u);  // Android
  tap("background_menu");  // the menu covers the joke: its backdrop is no entry
  for (const char* n : {"background_menu", "button_fblogin_menu", "button_like_menu",
                        "text_filter_menu", "button_country_menu", "text_like_page_menu"})
    EXPECT_FALSE(visible(n)) << n;
  EXPECT_EQ(ctl("info").y, 81);
  EXPECT_EQ(ctl("info").text_color, 0x0088B6u);
}

TEST_F(MenuTest, UnlistedTapMovesTheRadioFailureBackTo81) {
  launch_into("RO", jokes(3));
  sim().streams().fail_with("no route");
  tap("button_play_radio");
  advance(20);
  ASSERT_EQ(ctl("info").y, 400);
  tap("background_radio_ro");  // the home screen's backdrop is no entry
  EXPECT_EQ(ctl("info").y, 81);
  EXPECT_EQ(ctl("info").text_color, 0x0088B6u);
  // With the panel open the message turns red.
  tap("footer_off_main");
  ctl("info").y = 400;
  tap("background_radio_ro");  // the home screen's backdrop is no entry
  EXPECT_EQ(ctl("info").y, 81);
  EXPECT_EQ(ctl("info").text_color, 0xFF0000u);
}

TEST_F(MenuTest, ClosingOnTheHomeScreenBringsItBack) {
  launch_into("RO", jokes(3));
  tap("button_menu");
  EXPECT_FALSE(visible("button_listen_one"));
  EXPECT_TRUE(visible("background_radio_ro"));  // the menu's backdrop
  close_menu();
  EXPECT_FALSE(visible("background_menu"));
  EXPECT_TRUE(visible("button_listen_one"));
  EXPECT_TRUE(visible("button_play_radio"));
  EXPECT_TRUE(joke_view_hidden());
}

TEST_F(MenuTest, FooterTapsOpenThePanelAndTheCloseButtonClosesIt) {
  open_joke("EN", jokes(3), 1);
  tap("button_menu");
  tap("footer_off");
  EXPECT_FALSE(visible("background_menu"));
  EXPECT_EQ(app().flag_footer, 1);
  advance(600);  // the panel slides in with its close button
  tap("button_movedown");
  EXPECT_EQ(app().flag_footer, 0);
}

TEST_F(MenuTest, LanguageButtonChoosesTheEdition) {
  open_joke("EN", jokes(3), 1);
  const size_t before = commands_sent().size();
  open_menu();
  tap("button_country_menu");
  tap("button_italian");
  EXPECT_EQ(app().country, "IT");
  ASSERT_GT(commands_sent().size(), before);
  EXPECT_EQ(commands_sent().back().rfind("access|", 0), 0u);
}

TEST_F(MenuTest, EditionEntryOpensTheWelcomeList) {
  open_joke("EN", jokes(3), 1);
  tap("button_menu");
  tap("button_country_menu");
  EXPECT_TRUE(visible("white_cover"));
  EXPECT_TRUE(visible("button_english"));
  EXPECT_FALSE(visible("background_menu"));
}

}  // namespace
}  // namespace jr::testing

// Stepping through the list: swipes and arrows at both ends and on the home screen, the
// pressed arrows, and the two-half slide of the joke-view group.
#include <algorithm>

#include "app/browse/panel_table.h"
#include "support/browse_fixture.h"

namespace jr::testing {
namespace {

class NavigationTest : public BrowseTest {
 protected:
  // The x at which a control rests when nothing slides. init_pos runs parallel to the stage's
  // order, so the control's index on the stage is also its index there; the app must exist before
  // this is called.
  double rest_x(const std::string& name) {
    return app().init_pos.at(static_cast<size_t>(sim().stage().index_of(name)));
  }
};

enum class Act { SwipeLeft, SwipeRight, LeftArrow, RightArrow };

TEST_F(NavigationTest, SwipesAndArrowsAtTheEnds) {
  struct Case {
    const char* what;
    int from;
    bool link_pending;
    Act act;
    int to;
  };
  // Position 0 is home and 3 the last joke. A left swipe moves forward, yet from home it does so
  // only while a link is pending; the right arrow needs no link.
  const Case cases[] = {
      {"home, left swipe, no link", 0, false, Act::SwipeLeft, 0},
      {"home, left swipe, link pending", 0, true, Act::SwipeLeft, 1},
      {"home, right arrow opens joke 1", 0, false, Act::RightArrow, 1},
      {"home, right swipe", 0, false, Act::SwipeRight, 0},
      {"home, left arrow", 0, false, Act::LeftArrow, 0},
      {"joke 1, right swipe goes home", 1, false, Act::SwipeRight, 0},
      {"joke 1, left arrow goes home", 1, false, Act::LeftArrow, 0},
      {"joke 2, left swipe", 2, false, Act::SwipeLeft, 3},
      {"joke 2, right arrow", 2, false, Act::RightArrow, 3},
      {"joke 2, right swipe", 2, false, Act::SwipeRight, 1},
      {"last joke, left swipe", 3, false, Act::SwipeLeft, 3},
      {"last joke, right arrow", 3, false, Act::RightArrow, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row gets a new fixture, so no position or pending link leaks into the next. The
    // framework's own final TearDown then matches the last SetUp.
    TearDown();
    SetUp();
    open_joke("EN", jokes(3), c.from);
    ASSERT_EQ(app().banc_temp_id, c.from);
    // 102 is the id of joke 2, but the swipe is still expected to land on joke 1: the pending link
    // only allows the move, it does not choose the target.
    if (c.link_pending) app().banc_invoke_id = 102;
    switch (c.act) {
      case Act::SwipeLeft:
        swipe_left();
        break;
      case Act::SwipeRight:
        swipe_right();
        break;
      case Act::LeftArrow:
      case Act::RightArrow: {
        const bool left = c.act == Act::LeftArrow;
        // An arrow that cannot be touched is a valid outcome only for rows that expect no
        // movement. The continue goes on with the next row and skips the position check below.
        if (!touchable(left ? "button_sageata_left" : "button_sageata_right")) {
          EXPECT_EQ(c.to, c.from) << "the arrow is out of reach, so nothing moves";
          continue;
        }
        if (left)
          tap_left_arrow();
        else
          tap_right_arrow();
        break;
      }
    }
    EXPECT_EQ(app().banc_temp_id, c.to);
  }
}

TEST_F(NavigationTest, BackFromTheFirstJokeShowsTheHomeScreen) {
  open_joke("EN", jokes(3), 1);
  EXPECT_TRUE(joke_view_shown());
  EXPECT_FALSE(visible("background_radio_en"));
  swipe_right();
  advance(1000);
  EXPECT_EQ(app().banc_temp_id, 0);
  EXPECT_TRUE(visible("background_radio_en"));
  EXPECT_TRUE(visible("button_listen_one"));
  EXPECT_TRUE(joke_view_hidden());
}

// The moves start from the middle of the list, where both directions would otherwise be possible,
// so an unchanged position can only come from the open panel.
TEST_F(NavigationTest, WithThePanelOpenHorizontalMovesDoNothing) {
  open_joke("EN", jokes(3), 2);
  swipe_up();
  advance(200);
  ASSERT_EQ(app().flag_footer, 1);
  swipe_left();
  swipe_right();
  EXPECT_FALSE(touchable("button_sageata_left"));  // under the panel's cover
  EXPECT_FALSE(touchable("button_sageata_right"));
  EXPECT_EQ(app().banc_temp_id, 2);
}

TEST_F(NavigationTest, PressedArrowShowsItsImageAndSlidingOffOnlyHidesIt) {
  open_joke("EN", jokes(3), 2);
  // Pressing brings up the _click image, and the rest of the gesture goes to that image. Sliding
  // off it hides it without a move; lifting on it makes the move, here from joke 2 to 1.
  press("button_sageata_right");
  EXPECT_TRUE(visible("button_sageata_right_click"));
  slide_off("button_sageata_right_click");
  EXPECT_FALSE(visible("button_sageata_right_click"));
  EXPECT_EQ(app().banc_temp_id, 2);
  press("button_sageata_left");
  EXPECT_TRUE(visible("button_sageata_left_click"));
  lift("button_sageata_left_click");
  EXPECT_FALSE(visible("button_sageata_left_click"));
  EXPECT_EQ(app().banc_temp_id, 1);
}

TEST_F(NavigationTest, SlideOutThenInFromTheOtherSide) {
  open_joke("EN", jokes(3), 1);
  const double title = rest_x("text_banc_title");
  const double counter = ctl("txt_banc_id").x;  // outside the group: never slides
  swipe_left();
  // The new joke is in place at once, while the view slides.
  EXPECT_EQ(text("text_banc_title"), "Joke number 2");
  // The slide changes halves at 150 ms, three timer ticks of 50. At 100 ms the old half is still
  // on its way out to the left; at 160 ms the view comes in from the right of its resting place.
  advance(100);
  EXPECT_LT(ctl("text_banc_title").x, title);
  EXPECT_GT(ctl("text_banc_title").x, title - 350);
  advance(60);  // the slide timer has fired 3 times at 150 ms: in from the right
  EXPECT_GT(ctl("text_banc_title").x, title);
  advance(1000);
  EXPECT_DOUBLE_EQ(ctl("text_banc_title").x, title);
  EXPECT_DOUBLE_EQ(ctl("txt_banc_id").x, counter);

  // Going back mirrors the slide: out to the right, in from the left.
  swipe_right();
  advance(100);
  EXPECT_GT(ctl("text_banc_title").x, title);
  advance(60);
  EXPECT_LT(ctl("text_banc_title").x, title);
  advance(1000);
  EXPECT_DOUBLE_EQ(ctl("text_banc_title").x, title);
}

TEST_F(NavigationTest, EveryControlOfTheGroupSlides) {
  open_joke("EN", jokes(3), 1);
  swipe_left();
  advance(100);
  // The names come from the group itself, so a control that joins it is checked without a change
  // here.
  for (const auto& n : app().joke_view_group()) EXPECT_LT(ctl(n).x, rest_x(n)) << n;
  advance(1000);
  for (const auto& n : app().joke_view_group()) EXPECT_DOUBLE_EQ(ctl(n).x, rest_x(n)) << n;
}

TEST_F(NavigationTest, GoToMoveSlidesSlowly) {
  open_joke("EN", jokes(3), 1);
  const double title = rest_x("text_banc_title");
  // Both speeds must be set before the swipe that uses them. Three ticks of 200 ms put the change
  // of halves at 600 ms: 590 is still before it and 610 after. The second half lasts one second,
  // so it is under way at 1110 ms and over by 1710.
  app().tween_speed = 1;
  app().tween_timer_speed = 200;
  swipe_left();
  advance(590);
  EXPECT_LT(ctl("text_banc_title").x, title);
  advance(20);  // 600 ms: the second half starts
  EXPECT_GT(ctl("text_banc_title").x, title);
  advance(500);
  EXPECT_GT(ctl("text_banc_title").x, title);  // a 1 s half is not over after 0.5 s
  advance(600);
  EXPECT_DOUBLE_EQ(ctl("text_banc_title").x, title);
}

TEST_F(NavigationTest, MovesDuringALinkedJumpDoNotSlide) {
  open_joke("EN", jokes(3), 1);
  const double title = rest_x("text_banc_title");
  // With the flag set the step still happens, from joke 1 to 2, but the title stays at rest at a
  // moment when an ordinary move would have shifted it.
  app().flag_invoke = 1;
  app().moveLeft();
  advance(100);
  EXPECT_DOUBLE_EQ(ctl("text_banc_title").x, title);
  EXPECT_EQ(app().banc_temp_id, 2);
}

TEST_F(NavigationTest, JokeViewGroupOfTheLayout) {
  make_app();
  const auto group = app().joke_view_group();
  // The size is pinned to the layout: a control added to or taken from the sliding group has to be
  // counted here too.
  ASSERT_EQ(group.size(), 32u);
  auto in_group = [&](std::string_view n) {
    return std::find(group.begin(), group.end(), n) != group.end();
  };
  for (const char* bar : {"banc_score_green", "banc_score_yellow", "banc_score_red"})
    EXPECT_TRUE(in_group(bar)) << bar;
  // The group and the panel's rest controls must not overlap.
  for (std::string_view n : app::panel_rest_controls()) EXPECT_FALSE(in_group(n)) << n;
  for (const char* n : {"background_radio_en", "button_listen_one", "logo", "users_bar",
                        "button_play_radio", "footer_off_main", "background_menu", "info"})
    EXPECT_FALSE(in_group(n)) << n;
}

}  // namespace
}  // namespace jr::testing

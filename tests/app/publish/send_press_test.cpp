// The Send press on the simulator: its checks in order, the anonymous confirmation, the ways
// to the upload (after a video, with adverts off, the reward's start), the pressed image and
// the title field's move over the keyboard.
#include <gtest/gtest.h>

#include "publish_fixture.h"

namespace jr::testing {
namespace {

constexpr uint32_t kInfoBlue = 0x0088B6;

TEST_F(PublishTest, ChecksRefuseInTheirOrderThenTheAnonymousConfirmationThenTheGate) {
  launch();
  const size_t sent_before = sim().http().sent().size();
  struct Step {
    const char* why;
    int64_t samples;  // 0: no take at all
    int minute;
    const char* title;
    const char* info;
  };
  const Step steps[] = {
      {"no take", 0, 0, "My joke", "You didn't say any joke or your voice was too low..."},
      {"exactly 500,000 bytes", 125000, 0, "My joke", "The joke is too short"},
      {"3:00 reached", 125001, 3, "My joke",
       "Wow, that's a big joke...\nNeeds to be shorter, max 3 minutes"},
      {"one-letter title", 125001, 2, "A", "There's no title..."},
      {"first press while logged out", 125001, 2, "Ab",
       "The author will be ANONYMOUS.\nWithout LOG IN, you will be an unknown joker.\nPress Send "
       "again to confirm."},
  };
  for (const auto& s : steps) {
    if (s.samples == 0) {
      app().banc_recorded = 0;
    } else {
      record_take(s.samples, s.minute);
    }
    set_title(s.title);
    press_send();
    EXPECT_EQ(text("info"), s.info) << s.why;
    EXPECT_EQ(app().banc_id_trimite, 77) << s.why;
    EXPECT_EQ(sim().http().sent().size(), sent_before) << s.why << ": nothing is sent";
  }
  // The confirmation names this and every later request anonymous.
  EXPECT_EQ(app().flag_anonym, 1);
  EXPECT_EQ(app().fb_response, "Anonym");
  EXPECT_EQ(app().fb_response_normal, "Anonym");
  // The panel's first open armed the advert of its first close; the gate is not reached yet.
  EXPECT_EQ(app().flag_admob_move_down, 0);

  // The second press passes the confirmation and reaches the rewarded-video gate.
  press_send();
  EXPECT_EQ(app().flag_admob_move_down, 2);
  EXPECT_EQ(app().flag_anonym, 1);
  EXPECT_TRUE(probes().empty()) << "no upload without the video";
  EXPECT_FALSE(visible("welcome_screen_en"));
}

TEST_F(PublishTest, LoggedInUserGoesStraightToTheGate) {
  launch();
  log_in();
  record_take(3 * 44100);
  set_title("My joke");
  app().admob_counter_ref = 4;
  press_send();
  EXPECT_EQ(app().flag_anonym, 0);
  EXPECT_EQ(app().fb_response, "1000042|0|0|0|0|0|FB");
  EXPECT_EQ(app().flag_admob_move_down, 2);
  EXPECT_TRUE(probes().empty());
}

TEST_F(PublishTest, AfterAFailedVideoThePressUploadsAtOnce) {
  launch();
  log_in();
  record_take(3 * 44100);
  set_title("My joke");
  app().flag_adwatch = 1;
  press_send();
  // The cover, the message and the first round trip and probe. (The screen-wide tap that ends
  // the press puts info back at the joke view's message place, as every tap does.)
  EXPECT_TRUE(visible("welcome_screen_en"));
  EXPECT_EQ(text("info"), "Sending...");
  EXPECT_EQ(app().flag_vertical_stop, 0);
  EXPECT_TRUE(visible("button_trimite"));
  EXPECT_TRUE(visible("text_button_trimite"));
  EXPECT_TRUE(visible("txt_banc_id"));
  EXPECT_EQ(plain_checks().size(), 1u);
  EXPECT_EQ(probes().size(), 1u);
  EXPECT_EQ(app().flag_adwatch, 1) << "the upload leaves the free pass to the adverts";
}

TEST_F(PublishTest, WithAdvertsOffThePressUploadsWithoutAVideo) {
  TestTrailer off;
  off.campaign = "0";
  launch(off);
  log_in();
  record_take(3 * 44100);
  set_title("My joke");
  press_send();
  EXPECT_EQ(probes().size(), 1u);
  EXPECT_TRUE(visible("welcome_screen_en"));
}

TEST_F(PublishTest, TheRewardStartsTheUploadAndASecondStartWaitsForTheFirst) {
  launch();
  record_take(3 * 44100);
  set_title("My joke");
  ctl("info").y = 81;
  app().start_upload();
  app().start_upload();
  EXPECT_EQ(probes().size(), 1u);
  EXPECT_EQ(plain_checks().size(), 1u);
  EXPECT_EQ(text("info"), "Sending...");
  EXPECT_EQ(ctl("info").y, 310);
  EXPECT_EQ(ctl("info").text_color, kInfoBlue);
  EXPECT_TRUE(visible("welcome_screen_en"));
  EXPECT_EQ(app().flag_vertical_stop, 0);
}

TEST_F(PublishTest, RoKzCoverIsMovedToTheTop) {
  launch_into("RO_KZ", jokes(2));
  record_take(3 * 44100);
  set_title("Bancul meu");
  ctl("welcome_screen_ro_kz").y = 120;
  app().start_upload();
  EXPECT_TRUE(visible("welcome_screen_ro_kz"));
  EXPECT_EQ(ctl("welcome_screen_ro_kz").y, 0);
  EXPECT_EQ(text("info"), "Se trimite...");
}

TEST_F(PublishTest, PressedImageShowsWhileHeldAndHidesOnLiftOrSlideOff) {
  launch();
  open_panel();
  press("button_trimite");
  EXPECT_TRUE(visible("button_trimite_click"));
  slide_off("button_trimite_click");
  EXPECT_FALSE(visible("button_trimite_click"));
  press("button_trimite");
  lift("button_trimite_click");
  EXPECT_FALSE(visible("button_trimite_click"));
  EXPECT_EQ(text("info"), "You didn't say any joke or your voice was too low...");
}

TEST_F(PublishTest, TitleMovesOverTheKeyboardHalfASecondAfterTheFocusAndBackOnBlur) {
  launch();
  open_panel();
  const double rest = app().init_pos_vert_of("text_input_title");
  set_title("Half typed");
  const double before = ctl("text_input_title").y;
  tap("text_input_title");
  advance(499);
  EXPECT_EQ(ctl("text_input_title").y, before);
  EXPECT_EQ(text("text_input_title"), "Half typed");
  advance(1);
  EXPECT_EQ(ctl("text_input_title").y, rest - 565);
  EXPECT_EQ(text("text_input_title"), "") << "every new focus starts the title afresh";
  set_title("Typed");
  blur();
  EXPECT_EQ(ctl("text_input_title").y, rest - 395);
  EXPECT_EQ(text("text_input_title"), "Typed");
}

TEST_F(PublishTest, FocusLostWithinHalfASecondKeepsTheTitleInThePanel) {
  launch();
  open_panel();
  const double rest = app().init_pos_vert_of("text_input_title");
  set_title("Keep me");
  tap("text_input_title");
  advance(200);
  blur();
  advance(1000);
  EXPECT_EQ(ctl("text_input_title").y, rest - 395);
  EXPECT_EQ(text("text_input_title"), "Keep me");
}

TEST_F(PublishTest, TitleStaysPutOnIos) {
  sim().store_backend().seed("main_stored_data", "country", "EN");
  make_app("MULTI", "IOS");
  launch();
  open_panel();
  set_title("Mine");
  const double y = ctl("text_input_title").y;
  tap("text_input_title");
  advance(600);
  EXPECT_EQ(ctl("text_input_title").y, y);
  EXPECT_EQ(text("text_input_title"), "Mine");
}

}  // namespace
}  // namespace jr::testing

// The shipped layout: every control the controller reaches by name is there, the joke-view group
// is made of the right controls, and the positions the app relies on hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/stage.h"

namespace jr::app {
namespace {

// Loads the shipped layout file into a stage and checks it against what the controller takes for
// granted. Controls are looked up by name, so the first test walks this table and reports each
// name the stage lacks. The other two tests depend on data a name check can't see: the stacking
// order, read by index, and the coordinates of a few controls. The table is sorted by name and
// says nothing about stacking. It holds a welcome screen and a radio background for ro_kz, but no
// joke counter for it.
const char* const kControls[] = {"background_menu",
                                 "background_radio_en",
                                 "background_radio_fr",
                                 "background_radio_it",
                                 "background_radio_pt_br",
                                 "background_radio_pt_pt",
                                 "background_radio_ro",
                                 "background_radio_ro_kz",
                                 "background_radio_sp",
                                 "banc_score_green",
                                 "banc_score_red",
                                 "banc_score_yellow",
                                 "button_backgr_nota_1",
                                 "button_backgr_nota_4",
                                 "button_country_menu",
                                 "button_ear",
                                 "button_ear_click",
                                 "button_ear_click_menu",
                                 "button_ear_menu",
                                 "button_english",
                                 "button_fblogin",
                                 "button_fblogin_menu",
                                 "button_fblogin_vot",
                                 "button_fblogout",
                                 "button_fblogout_menu",
                                 "button_french",
                                 "button_italian",
                                 "button_like",
                                 "button_like_menu",
                                 "button_like_radio",
                                 "button_listen_one",
                                 "button_menu",
                                 "button_movedown",
                                 "button_nota_1",
                                 "button_nota_4",
                                 "button_nota_click",
                                 "button_ordonare",
                                 "button_pause",
                                 "button_pause_mouseover",
                                 "button_play",
                                 "button_play_live",
                                 "button_play_live_click",
                                 "button_play_mouseover",
                                 "button_play_radio",
                                 "button_portuguese_br",
                                 "button_portuguese_pt",
                                 "button_record",
                                 "button_record_click",
                                 "button_report",
                                 "button_report_inactive",
                                 "button_romanian",
                                 "button_romanian_kz",
                                 "button_sageata_left",
                                 "button_sageata_left_click",
                                 "button_sageata_right",
                                 "button_sageata_right_click",
                                 "button_score",
                                 "button_score_click",
                                 "button_score_click_menu",
                                 "button_score_menu",
                                 "button_share",
                                 "button_share_radio",
                                 "button_slider",
                                 "button_slider_click",
                                 "button_slider_square",
                                 "button_spanish",
                                 "button_stop_radio",
                                 "button_trimite",
                                 "button_trimite_click",
                                 "button_users_drag",
                                 "button_users_drag_click",
                                 "button_vote_minus",
                                 "button_vote_minus_click",
                                 "button_vote_plus",
                                 "button_vote_plus_click",
                                 "footer",
                                 "footer_off",
                                 "footer_off_main",
                                 "grey_cover",
                                 "header",
                                 "hitbar",
                                 "info",
                                 "logo",
                                 "main_author_arrow",
                                 "main_author_separator",
                                 "picture_author",
                                 "player_actual",
                                 "player_track",
                                 "sound_monitor",
                                 "text_alege_fundal",
                                 "text_ascultari",
                                 "text_author",
                                 "text_banc_date",
                                 "text_banc_score",
                                 "text_banc_title",
                                 "text_button_like",
                                 "text_button_listen_one",
                                 "text_button_play_live",
                                 "text_button_record",
                                 "text_button_report",
                                 "text_button_share",
                                 "text_button_trimite",
                                 "text_count_jokes_en",
                                 "text_count_jokes_fr",
                                 "text_count_jokes_it",
                                 "text_count_jokes_pt_br",
                                 "text_count_jokes_pt_pt",
                                 "text_count_jokes_ro",
                                 "text_count_jokes_sp",
                                 "text_counter",
                                 "text_country_menu",
                                 "text_ear_menu",
                                 "text_filter_menu",
                                 "text_input_title",
                                 "text_intreaga_tara",
                                 "text_like_page_menu",
                                 "text_login_menu",
                                 "text_nota_click",
                                 "text_potriveste_vocea",
                                 "text_score_menu",
                                 "text_search",
                                 "text_sort",
                                 "text_stii_banc",
                                 "text_titlu_banc",
                                 "text_vote_minus",
                                 "text_vote_plus",
                                 "txt_banc_id",
                                 "users_bar",
                                 "welcome_screen_en",
                                 "welcome_screen_fr",
                                 "welcome_screen_it",
                                 "welcome_screen_pt_br",
                                 "welcome_screen_pt_pt",
                                 "welcome_screen_ro",
                                 "welcome_screen_ro_kz",
                                 "welcome_screen_sp",
                                 "white_cover"};

// Each test gets a stage of its own, read from the file again, so nothing one test does to a
// control can reach another. The path is joined by placing two string literals side by side, so
// JR_SOURCE_DIR has to be defined as a quoted literal; the absolute source path also keeps the
// test independent of the working directory.
std::unique_ptr<platform::Stage> load() {
  return platform::Stage::from_layout_file(JR_SOURCE_DIR "/assets/layout.json");
}

// Adding a control that the controller looks up by name means adding it to kControls as well,
// otherwise its absence from the layout goes unnoticed here. The check runs one way only: a
// control present in the layout but not in the table does not fail the test.
TEST(Layout, HoldsEveryControlTheAppUses) {
  auto stage = load();
  // The stage size is pinned because positions elsewhere are worked out from it. The panel test,
  // for example, centres the send button with (320 - width) / 2, which holds only on a stage 320
  // wide.
  EXPECT_EQ(stage->width(), 320);
  EXPECT_EQ(stage->height(), 480);
  // EXPECT rather than ASSERT lets the loop run to its end, so one run lists every missing
  // control; the streamed name tells which one each failure is about.
  for (const char* n : kControls) EXPECT_TRUE(stage->has(n)) << n;
}

// Membership of the group is decided by position, not by name: it is whatever sits at indices 1 to
// 32, index 0 being the bottom control, which stays out. Inserting, removing or reordering a
// control low in the layout therefore shifts the group's upper edge. An extra control at index 5,
// for example, pushes the one at 32 to 33 and out of the group. The test samples both sides of
// that edge instead of listing all 32 names.
TEST(Layout, JokeViewGroupIsThe32ControlsAboveTheBottomOne) {
  auto stage = load();
  // This must stop the test, not just record a failure, because the loop below reads indices up to
  // 32. More than 33 controls also means that at least one lies above the group.
  ASSERT_GT(stage->size(), 33u);
  std::set<std::string> group;
  // The names go into a set so that the checks below ask only whether a control is in the group,
  // whatever its place there; count gives 1 for a member and 0 otherwise.
  for (size_t i = 1; i <= 32; ++i) group.insert(stage->at(i).name);
  for (const char* bar : {"banc_score_green", "banc_score_yellow", "banc_score_red"})
    EXPECT_TRUE(group.count(bar)) << bar;
  // These controls have to lie outside the range, either at the very bottom or above index 32. One
  // that slipped into it would be treated as part of the joke view along with the rest.
  for (const char* outside : {"footer", "button_record", "button_trimite", "text_input_title",
                              "button_play_radio", "button_listen_one", "logo", "users_bar",
                              "background_menu", "white_cover", "header", "info"})
    EXPECT_FALSE(group.count(outside)) << outside;
}

// Moving one of these controls in the layout file calls for a look at the code that uses its
// position before the number here is changed.
TEST(Layout, PositionsTheAppRelieson) {
  auto stage = load();
  EXPECT_EQ(stage->get("info").y, 81);
  EXPECT_EQ(stage->get("header").y, 0);
  EXPECT_EQ(stage->get("button_users_drag").y, 180);
  // Pressed twins lie over their idle control.
  for (auto [idle, twin] : {std::pair{"button_play", "button_play_mouseover"},
                            std::pair{"button_record", "button_record_click"},
                            std::pair{"button_sageata_left", "button_sageata_left_click"}}) {
    // The twin takes the place of its idle control while pressed, so any offset between the two
    // would show as a jump. Both axes are compared for exact equality, and the message names the
    // twin.
    EXPECT_EQ(stage->get(idle).x, stage->get(twin).x) << twin;
    EXPECT_EQ(stage->get(idle).y, stage->get(twin).y) << twin;
  }
}

}  // namespace
}  // namespace jr::app

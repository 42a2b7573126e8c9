// Start-up: what the controller sets up before any invoke, and that it sends nothing.
#include "support/app_fixture.h"

namespace jr::testing {
namespace {

// Builds the controller without any invoke and checks the state it starts from: field defaults,
// device settings, which controls are hidden or ignore touches, and what the text fields accept.
// The expected values are the baseline the invoke tests build on, with no edition chosen ("NA")
// and an empty request log.
class StartupTest : public AppTest {};

TEST_F(StartupTest, SendsNothingAndChoosesNoEdition) {
  make_app();
  EXPECT_TRUE(sim().http().sent().empty());
  EXPECT_EQ(app().country, "NA");
  EXPECT_EQ(app().params, "0");
  EXPECT_EQ(app().fb_response, "0|0|0|0|0|0|0|0");
  EXPECT_EQ(app().params_received.size(), 6u);
  EXPECT_EQ(app().banc_temp_id, 1);
  EXPECT_EQ(app().flag_vertical_stop, 1);
  EXPECT_DOUBLE_EQ(app().tween_speed, 0.5);
  EXPECT_EQ(app().admob_counter_ref, 2);
  EXPECT_EQ(app().admob_counter_set, 5);
  EXPECT_EQ(app().admob_ad_type, "none");
  EXPECT_EQ(app().mainDomain, sim().config().edition("EN").web);
  EXPECT_EQ(app().radio_link, sim().config().radio_stream);
}

TEST_F(StartupTest, DeviceSettingsAndControls) {
  make_app();
  EXPECT_TRUE(sim().device().keep_awake());
  EXPECT_TRUE(sim().device().run_in_background());
  EXPECT_EQ(sim().device().render_quality(), "medium");
  EXPECT_EQ(text("info"), "");
  for (const char* n :
       {"info", "player_track", "progressBar", "text_sort", "text_button_listen_one"})
    EXPECT_FALSE(ctl(n).takes_touches) << n;
  for (const char* n : {"button_pause", "grey_cover", "button_sageata_left", "button_vote_plus",
                        "text_intreaga_tara", "button_stop_radio", "sound_monitor"})
    EXPECT_FALSE(visible(n)) << n;
  EXPECT_EQ(ctl("progressBar").scale_x, 0);
  EXPECT_EQ(ctl("sound_monitor").scale_x, 0);
  EXPECT_EQ(ctl("grey_cover").x, -55);
  EXPECT_TRUE(ctl("hitbar").hand_pointer);
  EXPECT_FALSE(ctl("button_slider_square").touch_children);
  // One resting position is recorded for each control on the stage, taken before anything moves;
  // the panel's tests measure its moves from these.
  EXPECT_EQ(app().init_pos.size(), sim().stage().size());
}

TEST_F(StartupTest, TextFieldsAcceptTheAllowedSetUpTo35Characters) {
  make_app();
  auto& title = ctl("text_input_title");
  title.text.clear();
  EXPECT_GT(platform::type_into(title, "Bulă|.!"), 0u);  // "|", "." and "!" are refused
  EXPECT_EQ(title.text, "Bulă");
  title.text.clear();
  const std::string whole = "Şţ îÎ éçàœ (1-2), l'Ñ ãõ Ÿ";
  // type_into returns how many characters were refused, so 0 means the whole text went in. The
  // sample has 26 characters but takes 38 bytes in UTF-8, so a limit of 35 counted in bytes would
  // have cut it.
  EXPECT_EQ(platform::type_into(title, whole), 0u);
  EXPECT_EQ(title.text, whole);
  title.text.clear();
  for (const char* bad : {"&", "=", "?", "%", "+", "/", "ș", "ț"}) {  // comma-below forms too
    // Exactly 1 is expected for the two-byte letters too: refusals are counted by character, not
    // by byte.
    EXPECT_EQ(platform::type_into(title, bad), 1u) << bad;
  }
  EXPECT_EQ(title.text, "");
  platform::type_into(title, std::string(50, 'a'));
  EXPECT_EQ(platform::utf8_length(title.text), 35u);
  auto& search = ctl("text_search");
  search.text.clear();
  platform::type_into(search, std::string(40, 'x'));
  // The byte size can stand for the character count here because the typed text is plain ASCII.
  EXPECT_EQ(search.text.size(), 35u);
}

}  // namespace
}  // namespace jr::testing

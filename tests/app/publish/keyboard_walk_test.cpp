// Keyboard-only use on the simulator: from the home screen to a published joke with Tab,
// Enter, Space, the arrows and typing alone, through the same pointer rules a finger uses.
#include "editions/catalogue.h"
#include "platform/input/keyboard_focus.h"
#include "publish_fixture.h"

namespace jr::testing {
namespace {

using platform::NavKey;

class KeyboardWalkTest : public PublishTest {
 protected:
  void SetUp() override {
    PublishTest::SetUp();
    keys_ = std::make_unique<platform::KeyboardFocus>(sim().stage(), pointer());
  }
  void key(NavKey k, bool shift = false) {
    keys_->on_key(k, shift, sim().now());
    advance(0);
  }
  // Tab until the ring is on `name`; a control that Tab never reaches fails the test.
  void tab_to(const std::string& name) {
    for (int i = 0; i < 120; ++i) {
      if (keys_->ring() == name) return;
      key(NavKey::Tab);
    }
    FAIL() << name << " is never reached by Tab; the order is "
           << ::testing::PrintToString(platform::focus_order(sim().stage(), pointer()));
  }
  std::unique_ptr<platform::KeyboardFocus> keys_;
};

TEST_F(KeyboardWalkTest, FromHomeToAPublishedJokeWithTheKeyboardAlone) {
  TestTrailer t;
  t.campaign = "0";  // no advert before the publish
  launch(t);
  advance(2000);
  ASSERT_EQ(app().banc_temp_id, 0);

  // Listen to all jokes, then the arrows move through them as the on-screen arrows do.
  tab_to("button_listen_one");
  key(NavKey::Enter);
  reply(joke_list_reply("search", "ALL", jokes(3)));
  EXPECT_EQ(app().banc_id, 101);
  key(NavKey::Right);
  EXPECT_EQ(app().banc_id, 102);
  key(NavKey::Left);
  EXPECT_EQ(app().banc_id, 101);
  advance(1000);

  // Play the joke with Enter.
  tab_to("button_play");
  key(NavKey::Enter);
  EXPECT_NO_THROW(sim().http().pending_to(".mp3"));

  // Open the record panel, record a take, name it and send it.
  tab_to("footer_off");
  key(NavKey::Space);
  advance(1500);
  ASSERT_EQ(app().flag_footer, 1);
  sim().mic().set_permission(platform::MicPermission::Granted);
  tab_to("button_record");
  key(NavKey::Enter);
  ASSERT_TRUE(app().nowRecording);
  for (int b = 0; b < 3; ++b) {
    sim().mic().feed(std::vector<float>(44100, 0.2f), 40);
    advance(1000);
  }
  key(NavKey::Enter);  // the ring stayed on the record button: the take stops
  ASSERT_FALSE(app().nowRecording);
  ASSERT_EQ(app().banc_recorded, 1);

  tab_to("text_input_title");
  EXPECT_EQ(pointer().focused(), "text_input_title") << "the ring gives the field the caret";
  pointer().text_typed("Keys only");
  EXPECT_EQ(text("text_input_title"), "Keys only");

  tab_to("button_trimite");
  EXPECT_TRUE(pointer().focused().empty()) << "leaving the field takes the caret away";
  key(NavKey::Enter);  // the anonymous confirmation
  key(NavKey::Enter);
  probe_through(100, 600, 500);
  ASSERT_NE(upload(), nullptr);
  answer(upload(), joke_list_reply("trimite", "78", jokes(4)));
  EXPECT_EQ(text("info"), *editions::text(editions::Msg::JokeReadyShare, "EN"));
}

TEST_F(KeyboardWalkTest, ShiftTabGoesBackAndEveryRingedControlHasANameInTheEdition) {
  launch();
  advance(2000);
  const auto order = platform::focus_order(sim().stage(), pointer());
  ASSERT_GE(order.size(), 5u);
  key(NavKey::Tab);
  EXPECT_EQ(keys_->ring(), order.front());
  key(NavKey::Tab, /*shift=*/true);
  EXPECT_EQ(keys_->ring(), order.back()) << "Shift+Tab wraps to the last";
  for (const auto& name : order) {
    const auto& c = ctl(name);
    EXPECT_FALSE(platform::accessible_name_of(sim().stage(), c).empty()) << name;
  }
  EXPECT_EQ(platform::accessible_name_of(sim().stage(), ctl("button_menu")), "Menu");
}

}  // namespace
}  // namespace jr::testing

// The keyboard focus: which controls Tab visits and in what order, the ring that wraps, a press
// that is a finger's tap, the overlay that keeps the ring to itself, the names a person hears.
#include "platform/input/keyboard_focus.h"

#include <gtest/gtest.h>

#include "platform/input/accessibility_mirror.h"
#include "tests/platform/recording_handler.h"

namespace jr::platform {
namespace {

// Reading order differs from stacking order on purpose; "covered" lies under "cover".
constexpr const char* kLayout = R"({"controls": [
  {"name": "back", "kind": "shape", "x": 0, "y": 0, "width": 320, "height": 480},
  {"name": "bottom_right", "kind": "button", "x": 200, "y": 400, "width": 40, "height": 40},
  {"name": "top_right", "kind": "button", "x": 200, "y": 10, "width": 40, "height": 40},
  {"name": "top_left", "kind": "button", "x": 10, "y": 14, "width": 40, "height": 40},
  {"name": "field", "kind": "input", "x": 10, "y": 200, "width": 200, "height": 20},
  {"name": "unnamed", "kind": "button", "x": 100, "y": 300, "width": 40, "height": 40},
  {"name": "hidden", "kind": "button", "x": 100, "y": 350, "width": 40, "height": 40, "visible": false},
  {"name": "covered", "kind": "button", "x": 10, "y": 440, "width": 20, "height": 20},
  {"name": "cover", "kind": "shape", "x": 0, "y": 430, "width": 60, "height": 50},
  {"name": "label", "kind": "text", "x": 200, "y": 440, "width": 40, "height": 10, "takes_touches": false, "text": " Go\nnow "}
]})";

// Claims top_right, an ordinary control of the layout, so one stage serves both the open and the
// closed case.
class FakeOverlay : public Overlay {
 public:
  // Closed by default, so the overlay that SetUp registers leaves the ring to the app until a test
  // opens it.
  bool is_open = false;
  std::vector<std::string> taps;
  bool open() const override { return is_open; }
  bool owns(const std::string& c) const override { return c == "top_right"; }
  void on_tap(const std::string& c) override { taps.push_back(c); }
};

class KeyboardFocusTest : public ::testing::Test {
 protected:
  // The order matters: the rules are built on the stage, and the keyboard focus on both.
  void SetUp() override {
    stage = Stage::from_layout_json(kLayout);
    // "unnamed" is left out, so its missing name alone bars it from the ring. "hidden" and
    // "covered" do get names, so only their visibility or the control on top can keep them out.
    for (const char* n : {"bottom_right", "top_right", "top_left", "field", "hidden", "covered"})
      stage->get(n).accessible_name = std::string("name of ") + n;
    rules = std::make_unique<PointerRules>(*stage, &app);
    rules->add_overlay(&overlay);
    keys = std::make_unique<KeyboardFocus>(*stage, *rules);
  }
  // Members are destroyed in reverse order, so keys and rules go before the stage, handler and
  // overlay they were given; keep this order.
  std::unique_ptr<Stage> stage;
  jr::test::RecordingHandler app;
  FakeOverlay overlay;
  std::unique_ptr<PointerRules> rules;
  std::unique_ptr<KeyboardFocus> keys;
};

TEST_F(KeyboardFocusTest, TabVisitsTheTouchableNamedControlsInReadingOrderAndWraps) {
  // top_left comes before top_right although its y is 14 against 10, so a plain sort by y would
  // fail here.
  const std::vector<std::string> expected = {"top_left", "top_right", "field", "bottom_right"};
  EXPECT_EQ(focus_order(*stage, *rules), expected);
  for (const auto& name : expected) {
    keys->on_key(NavKey::Tab, false, 0);
    EXPECT_EQ(keys->ring(), name);
  }
  keys->on_key(NavKey::Tab, false, 0);
  EXPECT_EQ(keys->ring(), "top_left") << "wraps to the first";
  keys->on_key(NavKey::Tab, true, 0);
  EXPECT_EQ(keys->ring(), "bottom_right") << "Shift+Tab wraps back";
}

TEST_F(KeyboardFocusTest, EnterAndSpacePressLikeAFingerAndTheFieldTakesItsOwnKeys) {
  // Only the spoken name changes; the log still reports the control by its own name, top_left.
  stage->get("top_left").accessible_name = "first";
  keys->on_key(NavKey::Tab, false, 0);
  keys->on_key(NavKey::Enter, false, 10);
  keys->on_key(NavKey::Space, false, 20);
  EXPECT_EQ(std::count(app.log.begin(), app.log.end(), "tap top_left"), 2);
  EXPECT_EQ(std::count(app.log.begin(), app.log.end(), "press top_left"), 2);

  // Passes over top_right, the second stop, to reach the field, the third.
  keys->on_key(NavKey::Tab, false, 30);
  keys->on_key(NavKey::Tab, false, 40);  // the field: it takes the caret
  EXPECT_EQ(rules->focused(), "field");
  app.log.clear();
  // With the caret in the field, Enter arrives there as key 13 instead of pressing the control.
  keys->on_key(NavKey::Enter, false, 50);
  EXPECT_EQ(app.log, std::vector<std::string>{"key field 13"});
  keys->on_key(NavKey::Tab, false, 60);
  EXPECT_EQ(rules->focused(), "") << "the ring moving on takes the caret away";

  // A ringed control that can no longer be touched is pressed by nobody.
  stage->get("bottom_right").visible = false;
  // Empties the log after the last Tab, so the check below speaks for the refused press alone.
  app.log.clear();
  // The ring stood on bottom_right, the stop after the field. The press finds it hidden, returns
  // false and also clears the ring.
  EXPECT_FALSE(keys->press(70));
  EXPECT_EQ(keys->ring(), "");
  EXPECT_TRUE(app.log.empty());
}

// Opening the overlay shrinks the focus order from four controls to the one it owns, and Enter
// then ends in its on_tap without the app's handler hearing anything.
TEST_F(KeyboardFocusTest, AnOpenOverlayKeepsTheRingAndThePressToItself) {
  overlay.is_open = true;
  EXPECT_EQ(focus_order(*stage, *rules), std::vector<std::string>{"top_right"});
  keys->on_key(NavKey::Tab, false, 0);
  keys->on_key(NavKey::Enter, false, 0);
  EXPECT_EQ(overlay.taps, std::vector<std::string>{"top_right"});
  EXPECT_TRUE(app.log.empty());
}

TEST_F(KeyboardFocusTest, ANameComesFromTheLabelWhileItHasText) {
  auto& c = stage->get("bottom_right");
  c.label_control = "label";
  // The label's text is " Go\nnow ": the outer spaces are dropped and the line break becomes a
  // space.
  EXPECT_EQ(accessible_name_of(*stage, c), "Go now");
  // With the label empty, the name falls back to the control's own accessible_name; "unnamed" has
  // neither and yields an empty string.
  stage->get("label").text = "";
  EXPECT_EQ(accessible_name_of(*stage, c), "name of bottom_right");
  EXPECT_EQ(accessible_name_of(*stage, stage->get("unnamed")), "");
}

TEST_F(KeyboardFocusTest, TheScreenReadersMirrorFollowsTheFocusOrderAndAnnouncesTheMessageLine) {
  auto& line = stage->get("label");
  line.announce = true;
  line.text = "Joke 1 of 3";
  Mirror m = mirror_of(*stage, *rules);
  ASSERT_EQ(m.controls.size(), 4u);
  // The last value marks a text field: false for the button, true for the input at index 2, its
  // place in the focus order.
  EXPECT_EQ(m.controls[0], (MirrorControl{"top_left", "name of top_left", false}));
  EXPECT_EQ(m.controls[2], (MirrorControl{"field", "name of field", true}));
  EXPECT_EQ(m.announce, "Joke 1 of 3");
  const auto json = mirror_json(m);
  // Matches raw text, so it depends on the keys' order and on there being no spaces between them.
  // "label" holds the spoken name, "name" the control's own.
  EXPECT_NE(json.find(R"({"label":"name of field","name":"field","text_field":true})"),
            std::string::npos)
      << json;
  // A hidden line says nothing; bytes that are no UTF-8 do not stop the mirror.
  line.visible = false;
  EXPECT_EQ(mirror_of(*stage, *rules).announce, "");
  m.announce = "bad \xff byte";
  EXPECT_NO_THROW(mirror_json(m));
}

}  // namespace
}  // namespace jr::platform

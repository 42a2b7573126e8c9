// The shared pointer rules: taps, pressed twins, slide-offs, the swipe recogniser, drags that are
// never swipes, overlays that stay on top and cover the app, focus and filtered typing.
#include "platform/input/pointer_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/recording_handler.h"

namespace jr::platform {
namespace {

TEST(RecogniseSwipe, OneDirectionOnOneAxis) {
  struct Case {
    double dx, dy, ms;
    bool swipe;
    SwipeDirection dir;
  };
  const Case cases[] = {
      {-80, 5, 200, true, SwipeDirection::Left},
      {80, -10, 200, true, SwipeDirection::Right},
      {3, -90, 250, true, SwipeDirection::Up},
      {-12, 60, 250, true, SwipeDirection::Down},
      {kSwipeMinDistance, 0, kSwipeMaxMs, true, SwipeDirection::Right},  // both limits included
      {kSwipeMinDistance - 1, 0, 100, false, {}},                        // too short
      {60, 31, 100, false, {}},              // the other axis more than half
      {120, 0, kSwipeMaxMs + 1, false, {}},  // too slow: a drag, not a swipe
      {0, 0, 50, false, {}},
  };
  for (const auto& c : cases) {
    SwipeResult r = recognise_swipe(c.dx, c.dy, c.ms);
    EXPECT_EQ(r.swipe, c.swipe) << c.dx << "," << c.dy << " in " << c.ms;
    if (c.swipe) {
      EXPECT_EQ(r.direction, c.dir) << c.dx << "," << c.dy;
    }
  }
}

constexpr const char* kLayout = R"({"controls": [
  {"name": "back", "kind": "shape", "x": 0, "y": 0, "width": 320, "height": 480, "takes_touches": false},
  {"name": "play", "kind": "picture", "x": 10, "y": 10, "width": 50, "height": 50},
  {"name": "play_label", "kind": "text", "x": 10, "y": 10, "width": 50, "height": 20, "takes_touches": false},
  {"name": "play_click", "kind": "picture", "x": 10, "y": 10, "width": 50, "height": 50, "visible": false},
  {"name": "knob", "kind": "picture", "x": 100, "y": 200, "width": 20, "height": 20},
  {"name": "field", "kind": "input", "x": 10, "y": 100, "width": 200, "height": 20, "allowed": "abc", "max_chars": 3},
  {"name": "hidden", "kind": "button", "x": 200, "y": 10, "width": 40, "height": 40, "visible": false},
  {"name": "under", "kind": "button", "x": 250, "y": 10, "width": 40, "height": 40},
  {"name": "over", "kind": "button", "x": 240, "y": 0, "width": 60, "height": 60}
]})";

class FakeOverlay : public Overlay {
 public:
  bool is_open = false;
  std::vector<std::string> taps;
  bool open() const override { return is_open; }
  bool owns(const std::string& c) const override { return c.rfind("dialog_", 0) == 0; }
  void on_tap(const std::string& c) override { taps.push_back(c); }
};

// The app's side: the press on "play" shows its pressed twin, the press on "knob" starts a drag
// that the pointer's up ends.
struct App : test::RecordingHandler {
  Stage* stage = nullptr;
  bool dragging = false;
  void on_press(const std::string& c) override {
    RecordingHandler::on_press(c);
    if (c == "play") stage->get("play_click").visible = true;
    if (c == "knob") dragging = true;
  }
  void on_pointer_up(double x, double y) override {
    RecordingHandler::on_pointer_up(x, y);
    dragging = false;
  }
  bool drag_under_way() const override { return dragging; }
};

class PointerRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stage = Stage::from_layout_json(kLayout);
    app.stage = stage.get();
    rules = std::make_unique<PointerRules>(*stage, &app);
    rules->add_overlay(&overlay);
  }
  void stroke(double x, double y, double dx, double dy, double ms) {
    play_stroke(*rules, straight_stroke(x, y, dx, dy, 0, ms));
  }
  std::unique_ptr<Stage> stage;
  App app;
  FakeOverlay overlay;
  std::unique_ptr<PointerRules> rules;
};

TEST_F(PointerRulesTest, ATapLiftsOnThePressedTwinThePressShowed) {
  rules->pointer_down(20, 40, 0);
  rules->pointer_move(22, 41, 60);
  rules->pointer_up(22, 41, 120);
  EXPECT_EQ(app.joined(), "press play; lift play_click; tap play_click; screen_tap play_click");
  EXPECT_EQ(app.ups, 1);
}

TEST_F(PointerRulesTest, ATwinShownBeforeThePressIsNoPressedTwin) {
  stage->get("play_click").visible = true;  // on top of "play": the finger lands on the twin
  stage->get("play_click").takes_touches = false;
  rules->pointer_down(20, 40, 0);
  rules->pointer_up(20, 40, 50);
  EXPECT_EQ(app.joined(), "press play; lift play; tap play; screen_tap play");
}

TEST_F(PointerRulesTest, TapWhereNoControlTakesTouches) {
  rules->pointer_down(300, 200, 0);
  rules->pointer_move(300 + kTapSlop, 200, 40);
  rules->pointer_up(300 + kTapSlop, 200, 80);
  rules->pointer_down(300, 300, 100);
  rules->pointer_up(300 + kTapSlop + 1, 300,
                    180);  // moved too far for a tap, too little for a swipe
  EXPECT_EQ(app.joined(), "screen_tap ");
}

TEST_F(PointerRulesTest, LeavingTheControlIsASlideOffAndNoTap) {
  rules->pointer_down(20, 20, 0);
  rules->pointer_move(25, 25, 10);
  rules->pointer_move(100, 25, 20);  // off the twin
  rules->pointer_move(20, 20, 30);   // back on: the press is over already
  rules->pointer_up(20, 20, 900);
  EXPECT_EQ(app.joined(), "press play; slide_off play_click");
  EXPECT_EQ(app.moves, 3);
}

TEST_F(PointerRulesTest, AnUpOffTheControlIsASlideOff) {
  rules->pointer_down(20, 20, 0);
  rules->pointer_up(100, 22, 900);  // no move came in between
  EXPECT_EQ(app.joined(), "press play; slide_off play_click");
}

TEST_F(PointerRulesTest, SwipesAcrossTheScreenAndFromAControl) {
  stroke(250, 250, -100, 5, 150);
  EXPECT_EQ(app.joined(), "swipe left");
  app.log.clear();
  stroke(20, 20, 0, 180, 150);  // straight down, off the picture
  EXPECT_EQ(app.joined(), "press play; slide_off play_click; swipe down");
}

TEST_F(PointerRulesTest, AStrokeThatStartsAsADragIsNeverASwipe) {
  // The same quick long stroke: from the knob a drag, from the empty screen a swipe.
  stroke(110, 210, 100, 0, 150);
  EXPECT_EQ(app.joined(), "press knob; slide_off knob");
  EXPECT_EQ(app.ups, 1);
  EXPECT_FALSE(app.dragging);
  app.log.clear();
  stroke(110, 300, 100, 0, 150);
  EXPECT_EQ(app.joined(), "swipe right");
}

TEST_F(PointerRulesTest, CancelEndsTheStrokeWithoutATapOrSwipe) {
  rules->pointer_down(110, 210, 0);
  rules->pointer_move(111, 212, 10);
  rules->pointer_cancel();
  rules->pointer_up(111, 212, 20);  // the up of a cancelled stroke is no stroke at all
  EXPECT_EQ(app.joined(), "press knob; slide_off knob");
  EXPECT_EQ(app.ups, 1);
}

TEST_F(PointerRulesTest, OnlyTheTopmostShownControlThatTakesTouchesIsTouched) {
  std::string why;
  EXPECT_FALSE(touch_point(*stage, "hidden", &why));
  EXPECT_EQ(why, "hidden is hidden");
  EXPECT_FALSE(touch_point(*stage, "under", &why));
  EXPECT_EQ(why, "under is covered by over");
  EXPECT_FALSE(touch_point(*stage, "play_label", &why));
  EXPECT_EQ(why, "play_label takes no touches");
  EXPECT_FALSE(touch_point(*stage, "nothing", &why));
  EXPECT_EQ(why, "there is no control named nothing");
  auto p = touch_point(*stage, "play");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x, 35);
  EXPECT_EQ(p->y, 35);
  EXPECT_TRUE(tap_control(*rules, *stage, "over", 0));
  EXPECT_EQ(app.joined(), "press over; lift over; tap over; screen_tap over");
  auto empty = empty_point(*stage);
  ASSERT_TRUE(empty);
  EXPECT_EQ(stage->hit_test(empty->x, empty->y), nullptr);
}

TEST_F(PointerRulesTest, ACoveredPartIsNotTouchedButAFreePartIs) {
  Control cover;
  cover.name = "cover";
  cover.x = 10;
  cover.y = 10;
  cover.width = 50;
  cover.height = 30;  // the upper part of "play"
  stage->add(cover);
  auto p = touch_point(*stage, "play");
  ASSERT_TRUE(p);
  EXPECT_GE(p->y, 40);
  EXPECT_EQ(stage->hit_test(p->x, p->y)->name, "play");
}

TEST_F(PointerRulesTest, AnOpenOverlayTakesItsTapsAndCoversTheApp) {
  Control ok;
  ok.name = "dialog_ok";
  ok.x = 100;
  ok.y = 300;
  ok.width = 80;
  ok.height = 30;
  ok.overlay = true;
  stage->add(ok);
  overlay.is_open = true;
  rules->pointer_down(120, 310, 0);
  rules->pointer_up(120, 310, 50);
  rules->pointer_down(120, 310, 60);
  rules->pointer_up(20, 310, 90);    // slid off the dialog's button: no tap
  rules->pointer_down(20, 20, 100);  // the app's control under the dialog's cover
  rules->pointer_up(20, 20, 150);
  stroke(250, 250, -100, 0, 100);
  rules->swipe(SwipeDirection::Left);
  rules->focus("field");
  rules->text_typed("a");
  EXPECT_EQ(overlay.taps, std::vector<std::string>{"dialog_ok"});
  EXPECT_EQ(app.joined(), "focus_in field");
  EXPECT_EQ(stage->get("field").text, "");
  overlay.is_open = false;
  rules->swipe(SwipeDirection::Left);
  EXPECT_EQ(app.log.back(), "swipe left");
}

TEST_F(PointerRulesTest, AnOverlayStaysAboveWhatIsAddedOrRaisedLater) {
  Control ok;
  ok.name = "dialog_ok";
  ok.x = 0;
  ok.y = 0;
  ok.width = 320;
  ok.height = 480;
  ok.overlay = true;
  stage->add(ok);
  overlay.is_open = true;
  Control row;
  row.name = "row";
  row.width = 320;
  row.height = 480;
  stage->add(row);  // the app builds a list while the dialog is open
  stage->raise_to_top("play");
  EXPECT_EQ(stage->at(stage->size() - 1).name, "dialog_ok");
  EXPECT_EQ(stage->at(stage->size() - 2).name, "play");
  EXPECT_EQ(stage->at(stage->size() - 3).name, "row");
  EXPECT_TRUE(tap_control(*rules, *stage, "dialog_ok", 0));
  EXPECT_EQ(overlay.taps, std::vector<std::string>{"dialog_ok"});
  std::string why;
  EXPECT_FALSE(touch_point(*stage, "row", &why));
  EXPECT_EQ(why, "row is covered by dialog_ok");
  EXPECT_EQ(app.joined(), "");
}

TEST_F(PointerRulesTest, AnOverlayOpenedDuringAStrokeEndsItWithoutATap) {
  rules->pointer_down(110, 210, 0);  // a drag of the knob
  overlay.is_open = true;            // an advert comes up meanwhile
  rules->pointer_move(150, 210, 100);
  rules->pointer_up(150, 210, 200);
  EXPECT_EQ(app.joined(), "press knob; slide_off knob");
  EXPECT_EQ(app.ups, 1);  // the drag ends all the same
}

TEST_F(PointerRulesTest, FocusAndTypingAreFilteredByTheField) {
  std::vector<std::string> hooks;
  rules->set_focus_hook([&](const std::string& f) { hooks.push_back(f); });
  rules->pointer_down(20, 110, 0);
  rules->pointer_up(20, 110, 50);
  EXPECT_EQ(rules->focused(), "field");
  rules->text_typed("axb");
  rules->text_typed("cab");  // the field holds 3 characters at most
  rules->key(13);
  EXPECT_EQ(stage->get("field").text, "abc");
  rules->key(8);
  EXPECT_EQ(stage->get("field").text, "ab");
  EXPECT_EQ(app.log.front(), "focus_in field");
  // Every key reaches the app, the refused "x" (120) too.
  EXPECT_NE(std::find(app.log.begin(), app.log.end(), "key field 120"), app.log.end());
  EXPECT_NE(std::find(app.log.begin(), app.log.end(), "key field 13"), app.log.end());
  rules->arrow(SwipeDirection::Right);  // arrows belong to the field while it has focus
  rules->pointer_down(300, 400, 100);   // a touch elsewhere takes the focus away
  rules->pointer_up(300, 400, 150);
  rules->arrow(SwipeDirection::Right);
  EXPECT_EQ(app.log.back(), "swipe right");
  EXPECT_EQ(app.log[app.log.size() - 3], "focus_out field");
  EXPECT_EQ(hooks, (std::vector<std::string>{"field", ""}));
}

TEST_F(PointerRulesTest, NoHandlerDropsEveryEvent) {
  rules->set_handler(nullptr);
  rules->pointer_down(20, 20, 0);
  rules->pointer_up(20, 20, 10);
  rules->swipe(SwipeDirection::Up);
  EXPECT_EQ(app.joined(), "");
  EXPECT_FALSE(rules->pointer_is_down());
}

}  // namespace
}  // namespace jr::platform

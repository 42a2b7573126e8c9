// A finger's touch area: small controls take touches in a box grown to the least touch size, the
// nearest control wins, a direct hit always wins, and on a 360 x 740 phone every touchable
// control of the layout has at least 44 x 44 CSS px.
#include <gtest/gtest.h>

#include "platform/input/pointer_rules.h"
#include "platform/viewport.h"
#include "tests/platform/recording_handler.h"

namespace jr::platform {
namespace {

constexpr const char* kSmall = R"({"controls": [
  {"name": "back", "kind": "shape", "x": 0, "y": 0, "width": 320, "height": 480, "takes_touches": false},
  {"name": "a", "kind": "button", "x": 100, "y": 100, "width": 20, "height": 20},
  {"name": "b", "kind": "button", "x": 130, "y": 100, "width": 20, "height": 20},
  {"name": "ghost", "kind": "button", "x": 100, "y": 140, "width": 20, "height": 20, "visible": false},
  {"name": "deco", "kind": "picture", "x": 100, "y": 170, "width": 20, "height": 20, "takes_touches": false},
  {"name": "big", "kind": "button", "x": 10, "y": 300, "width": 100, "height": 60},
  {"name": "lid", "kind": "button", "x": 200, "y": 200, "width": 10, "height": 10},
  {"name": "lid_over", "kind": "button", "x": 200, "y": 200, "width": 10, "height": 10}
]})";

TEST(TouchArea, NearestControlWithinItsGrownBoxDirectHitsFirst) {
  auto stage = Stage::from_layout_json(kSmall);
  struct Case {
    double x, y, min;
    const char* want;  // "" for none
  } cases[] = {
      {110, 110, 40, "a"},  // inside
      {95, 110, 40, "a"},   // left of a, within its 40 x 40 area
      {110, 126, 40, "a"},  // below it
      {110, 131, 40, ""},   // beyond the area
      {123, 110, 40, "a"},  // between a and b: a is nearer
      {127, 110, 40, "b"},  // b is nearer
      {135, 110, 40, "b"},  // a direct hit on b, though inside a's area
      {95, 110, 0, ""},     // no least size: the boxes as laid out
      {110, 145, 40, ""},   // a hidden control takes nothing
      {110, 175, 40, ""},   // nor one that takes no touches
      {5, 310, 40, ""},     // a control already large enough does not grow
      {50, 330, 40, "big"}, {196, 196, 40, "lid_over"},  // the same box twice: the upper wins
  };
  for (const auto& c : cases) {
    Control* got = touch_target(*stage, c.x, c.y, c.min);
    EXPECT_EQ(got ? got->name : "", c.want) << c.x << "," << c.y << " min " << c.min;
  }
}

TEST(TouchArea, ATapBesideASmallControlIsItsTapAndLeavingTheAreaSlidesOff) {
  auto stage = Stage::from_layout_json(kSmall);
  test::RecordingHandler app;
  PointerRules rules(*stage, &app);
  rules.set_min_touch_size(40);
  rules.pointer_down(95, 110, 0);
  rules.pointer_move(92, 112, 20);  // still within the area
  rules.pointer_up(92, 112, 60);
  EXPECT_EQ(app.joined(), "press a; lift a; tap a; screen_tap a");
  app.log.clear();
  rules.pointer_down(95, 110, 1000);
  rules.pointer_move(85, 110, 1020);  // out of the area
  rules.pointer_up(85, 110, 1060);
  EXPECT_EQ(app.log.front(), "press a");
  EXPECT_NE(app.joined().find("slide_off a"), std::string::npos) << app.joined();
  EXPECT_EQ(app.joined().find("tap a"), std::string::npos) << app.joined();
}

TEST(TouchArea, EveryTouchableControlOfTheLayoutHas44CssPxOnAPhone) {
  auto stage = Stage::from_layout_file(JR_SOURCE_DIR "/assets/layout.json");
  const double dpr = 2;
  const Viewport v = fit_stage(360 * 2, 740 * 2, stage->width(), stage->height());
  const double min_stage = 44 * dpr / v.scale;  // what the web input sets
  int checked = 0;
  for (size_t i = 0; i < stage->size(); ++i) {
    const Control& c = stage->at(i);
    if (!c.takes_touches) continue;
    const TouchBox b = touch_box(c, min_stage);
    EXPECT_GE(b.width * v.scale / dpr, 44 - 1e-9) << c.name;
    EXPECT_GE(b.height * v.scale / dpr, 44 - 1e-9) << c.name;
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace jr::platform

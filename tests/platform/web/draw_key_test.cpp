// The frame key at the canvas's pixel grid: what moves less than a pixel keeps it, what the
// canvas would show differently changes it.
#include "platform/web/draw_key.h"

#include <gtest/gtest.h>

#include <functional>

namespace jr::platform::web {
namespace {

// Checks which changes to a stage alter its draw key at a given number of canvas pixels per stage
// unit. This function fills a stage with a picture, a text and an invisible control; the tests
// take a key, change one thing and compare with a second key at the same scale. Keys are compared
// only for equality, so their actual values do not matter.
void fill(Stage& s) {
  Control knob;
  knob.name = "knob";
  knob.kind = ControlKind::Picture;
  knob.x = 20;
  knob.y = 300;
  knob.width = 10;
  knob.height = 10;
  knob.image = "pictures/knob.svg";
  s.add(knob);
  Control label;
  label.name = "label";
  label.kind = ControlKind::Text;
  label.x = 10;
  label.y = 20;
  label.width = 200;
  label.height = 20;
  label.text = "0:01";
  s.add(label);
  Control hidden;
  hidden.name = "hidden";
  hidden.visible = false;
  s.add(hidden);
}

TEST(DrawKey, SubPixelChangesKeepTheKeyVisibleOnesChangeIt) {
  // At this scale the knob's x of 20 is pixel 45. Moving it 0.1 gives 45.225, still the same
  // pixel, while 1 / kPx gives 46.
  constexpr double kPx = 2.25;  // 360 CSS px wide at a pixel ratio of 2
  struct Case {
    const char* what;
    std::function<void(Stage&)> change;
    bool same;
  } cases[] = {
      {"nothing", [](Stage&) {}, true},
      {"knob 0.1 unit right", [](Stage& s) { s.find("knob")->x += 0.1; }, true},
      {"knob one pixel right", [](Stage& s) { s.find("knob")->x += 1 / kPx; }, false},
      {"knob grows a pixel", [](Stage& s) { s.find("knob")->scale_x = 1.1; }, false},
      {"alpha within a step", [](Stage& s) { s.find("knob")->alpha = 0.999; }, true},
      {"alpha by a tenth", [](Stage& s) { s.find("knob")->alpha = 0.9; }, false},
      {"another text", [](Stage& s) { s.find("label")->text = "0:02"; }, false},
      {"text colour", [](Stage& s) { s.find("label")->text_color = 0xFF0000; }, false},
      {"bold", [](Stage& s) { s.find("label")->bold = true; }, false},
      {"font size", [](Stage& s) { s.find("label")->font_size = 16; }, false},
      {"picture", [](Stage& s) { s.find("knob")->image = "pictures/other.svg"; }, false},
      {"tint on", [](Stage& s) { s.find("knob")->has_tint = true; }, false},
      {"hidden", [](Stage& s) { s.find("knob")->visible = false; }, false},
      {"a hidden control's text", [](Stage& s) { s.find("hidden")->text = "x"; }, true},
      {"a hidden control shown", [](Stage& s) { s.find("hidden")->visible = true; }, false},
      {"restacked", [](Stage& s) { s.raise_to_top("knob"); }, false},
      {"focus ring", [](Stage& s) { s.set_focus_ring("label"); }, false},
  };
  // Each case gets a fresh stage, so one change cannot hide or add to another. In the restacking
  // case the two visible boxes do not overlap, yet the new order alone must change the key.
  for (const auto& c : cases) {
    Stage s;
    fill(s);
    const uint64_t before = draw_key(s, kPx);
    c.change(s);
    EXPECT_EQ(draw_key(s, kPx) == before, c.same) << c.what;
  }
}

TEST(DrawKey, TheSameMoveIsAPixelOnADenserScreen) {
  Stage s;
  fill(s);
  const uint64_t coarse = draw_key(s, 1), fine = draw_key(s, 10);
  // The knob goes from 20 to 20.3: at scale 1 that still rounds to 20, at scale 10 it goes from
  // 200 to 203.
  s.find("knob")->x += 0.3;
  EXPECT_EQ(draw_key(s, 1), coarse);
  EXPECT_NE(draw_key(s, 10), fine);
}

}  // namespace
}  // namespace jr::platform::web

// Fitting a text into its box: its own size when it fits, else the largest legible size that
// does, then wrapping for a one-line text; what fits nowhere keeps its size; the bounds reported.
#include "platform/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jr::platform {
namespace {

// A font whose every code point is 0.6 em wide and whose lines are 1.2 em apart.
FontFace face(int px) {
  FontFace f;
  f.line_skip = px * 1.2;
  f.advance = [px](char32_t) { return px * 0.6; };
  return f;
}

Control text(std::string t, double w, double h, double size, bool wrap = true,
             ControlKind kind = ControlKind::Text, Align align = Align::Left) {
  Control c;
  c.name = "t";
  c.kind = kind;
  c.text = std::move(t);
  c.x = 10;
  c.y = 20;
  c.width = w;
  c.height = h;
  c.font_size = size;
  c.wrap = wrap;
  c.align = align;
  return c;
}

std::vector<std::string> lines_of(const Control& c, const TextFit& f) {
  std::vector<std::string> out;
  for (const auto& l : f.lines) out.push_back(c.text.substr(l.begin, l.end - l.begin));
  return out;
}

struct Case {
  const char* what;
  Control control;
  int px;                          // the size drawn
  std::vector<std::string> lines;  // the lines drawn
};

TEST(TextFit, ShrinksToTheLargestSizeThatFitsThenWrapsAndNeverCuts) {
  const Case cases[] = {
      // 6 x 7.2 = 43.2 wide, 2 + 12 = 14 high in a 60 x 16 box.
      {"fits at its own size", text("Report", 60, 16, 12), 12, {"Report"}},
      // 8 code points: 57.6 at 12 px, 48 at 10 px.
      {"one word too wide shrinks", text("Signaler", 50, 16, 12), 10, {"Signaler"}},
      // Two lines at 12 need 2 + 28.8 high in a 16 px box; at 10 px it is one line of 48.
      {"two words that wrap shrink onto one line", text("Mi piace", 50, 16, 12), 10, {"Mi piace"}},
      // Never below 9: "Compartilhar" is 12 x 5.4 = 64.8 at 9 px; at 12 it wraps inside the
      // word as the control wraps it, whole.
      {"what fits at no legible size keeps its size",
       text("Compartilhar", 40, 16, 12),
       12,
       {"Compa", "rtilh", "ar"}},
      // 129.6 wide even at 9 px; wrapped, 11 px is the largest whose lines fit 80 x 40.
      {"a one-line text too wide at 9 px wraps at its box",
       text("Do you know a good joke?", 80, 40, 12, false),
       11,
       {"Do you know", "a good joke?"}},
      {"an input never wraps",
       text("typed typed typed", 50, 16, 12, false, ControlKind::Input),
       12,
       {"typed typed typed"}},
      {"a text set smaller than 9 keeps its size",
       text("Pivolt KZ", 40, 12, 8),
       8,
       {"Pivolt", "KZ"}},
      {"no box: no limit",
       text("a long line without a box", 0, 0, 12),
       12,
       {"a long line without a box"}},
  };
  for (const auto& c : cases) {
    const TextFit f = fit_text(c.control, {}, face);
    EXPECT_EQ(f.px, c.px) << c.what;
    EXPECT_EQ(lines_of(c.control, f), c.lines) << c.what;
  }
}

TEST(TextFit, AWrappedLabelTooHighForItsBoxShrinksUntilItsLinesFit) {
  // "Titolo della barzelletta" in 80 x 24: at 11 px it needs three lines (2 + 39.6 high).
  const Control c = text("Titolo della barzelletta", 80, 24, 11);
  const TextFit f = fit_text(c, {}, face);
  ASSERT_LT(f.px, 11);
  EXPECT_GE(f.px, 9);
  EXPECT_LE(2 + f.height(), 24.5);
  EXPECT_LE(f.ink_width(), 80.5);
  EXPECT_EQ(lines_of(c, f).size(), 2u);
}

TEST(TextFit, BoundsFollowTheAlignmentTheScaleAndTheControlsScale) {
  struct Bounds {
    const char* what;
    Control control;
    double scale;
    TextBounds expected;
  };
  Control scaled = text("ab", 40, 20, 10, true, ControlKind::Text, Align::Right);
  scaled.scale_x = 0.5;
  scaled.scale_y = 2;
  const Bounds cases[] = {
      // 2 x 6 = 12 wide, 12 high, 2 below the top.
      {"left", text("ab", 40, 20, 10), 1, {10, 22, 12, 12}},
      {"centred",
       text("ab", 40, 20, 10, true, ControlKind::Text, Align::Center),
       1,
       {10 + 14, 22, 12, 12}},
      // A button's label is centred vertically: (20 - 12) / 2.
      {"a button's label",
       text("ab", 40, 20, 10, true, ControlKind::Button, Align::Center),
       1,
       {24, 24, 12, 12}},
      // On a 2x window the same stage box: 20 px font, 24 px apart, all halved back.
      {"on a 2x window", text("ab", 40, 20, 10), 2, {10, 22, 12, 12}},
      // Right-aligned in a box scaled 0.5 x 2 from its corner: 28 px in, then halved.
      {"the control's scale", scaled, 1, {10 + 14, 20 + 4, 6, 24}},
  };
  for (const auto& c : cases) {
    TextFitRequest r;
    r.scale = c.scale;
    r.center_vertically = c.control.kind == ControlKind::Button;
    const TextBounds b = text_bounds(c.control, fit_text(c.control, r, face), c.scale);
    EXPECT_DOUBLE_EQ(b.x, c.expected.x) << c.what;
    EXPECT_DOUBLE_EQ(b.y, c.expected.y) << c.what;
    EXPECT_DOUBLE_EQ(b.width, c.expected.width) << c.what;
    EXPECT_DOUBLE_EQ(b.height, c.expected.height) << c.what;
  }
}

}  // namespace
}  // namespace jr::platform

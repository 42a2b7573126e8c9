// Fitting a text into its control's box, the same way on every renderer: a text that does not
// fit at its own size is drawn smaller (never below a legible size), then wrapped; never cut.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/control.h"
#include "platform/text_wrap.h"

namespace jr::platform {

// The smallest size, in stage pixels, a text is shrunk to (a text set smaller keeps its size).
inline constexpr double kLegibleFontSize = 9;

// One font at one pixel size, as a renderer measures it.
struct FontFace {
  Advance advance;       // the advance of one code point, in pixels
  double line_skip = 1;  // from one line's top to the next one's
};
// The face of a control's font at a pixel size (the renderer's own fonts and their caches).
using FaceAt = std::function<FontFace(int px)>;

// Where a text is drawn in its box, all in the renderer's pixels, before the control's scale.
struct TextFit {
  int px = 0;                   // the font size drawn
  std::vector<TextLine> lines;  // the lines drawn, each aligned inside the block
  double line_skip = 1;
  double block_width = 0;     // the lines' aligned block: at least its widest line
  double x = 0, y = 0;        // the block's top-left, from the box's top-left
  Align align = Align::Left;  // of the lines inside the block
  double height() const { return line_skip * static_cast<double>(lines.size()); }
  double ink_width() const;  // the widest line
  double ink_x() const;      // where the widest line starts, from the box's top-left
};

struct TextFitRequest {
  double scale = 1;                // renderer pixels per stage pixel
  double max_height = 0;           // lines starting past this height are not made (0: all are)
  double clip_width = 0;           // an unwrapped line stops here (0: never)
  bool center_vertically = false;  // a button's label; a text lies at the top of its box
};

// The gap above a text at the top of its box, in stage pixels (a text field's inner margin).
inline constexpr double kTextGutter = 2;

// Lays out the control's text in its box (width x height, before scale_x/scale_y): at its font
// size when that fits, else at the largest size down to kLegibleFontSize that does, and, for a
// text that does not wrap, wrapped at the box's width when even that size is too wide. A text
// that fits at no legible size keeps its own size. A control without a box (0 wide or high) is
// not limited in that direction.
TextFit fit_text(const Control& c, const TextFitRequest& request, const FaceAt& face_at);

// The drawn extent of a fitted text in stage pixels: {x, y, width, height} (the control's scale
// applied, from its top-left corner).
struct TextBounds {
  double x = 0, y = 0, width = 0, height = 0;
};
TextBounds text_bounds(const Control& c, const TextFit& fit, double scale);

}  // namespace jr::platform

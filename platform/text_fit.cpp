// Shrink, then wrap: the one text layout both renderers draw and the dump reports (text_fit.h).
#include "platform/text_fit.h"

#include <algorithm>
#include <cmath>

namespace jr::platform {
namespace {

// The text laid out at one size, wrapped at wrap_px (0: at line ends only).
TextFit lay_out(const Control& c, const TextFitRequest& r, const FontFace& face, int px,
                int wrap_px) {
  TextFit f;
  f.px = px;
  f.align = c.align;
  f.line_skip = std::max(1.0, face.line_skip);
  WrapLimits limits;
  limits.width = wrap_px;
  if (r.max_height > 0) limits.max_lines = static_cast<size_t>(r.max_height / f.line_skip) + 2;
  if (r.clip_width > 0) limits.clip_width = r.clip_width;
  f.lines = wrap_lines(c.text, limits, face.advance);
  for (const auto& l : f.lines) f.block_width = std::max(f.block_width, l.width);
  if (wrap_px > 0 && f.block_width < wrap_px && c.align != Align::Left && f.lines.size() > 1)
    f.block_width = wrap_px;
  const double box_w = c.width * r.scale, box_h = c.height * r.scale;
  if (c.width > 0) {
    if (c.align == Align::Center)
      f.x = (box_w - f.block_width) / 2;
    else if (c.align == Align::Right)
      f.x = box_w - f.block_width;
  }
  f.y = r.center_vertically && c.height > 0 ? (box_h - f.height()) / 2 : kTextGutter * r.scale;
  return f;
}

bool fits(const Control& c, const TextFitRequest& r, const TextFit& f) {
  constexpr double kSlack = 0.5;  // rounding of the box to whole pixels
  const double box_w = c.width * r.scale, box_h = c.height * r.scale;
  if (c.width > 0 && (f.ink_width() > box_w + kSlack || f.ink_x() < -kSlack)) return false;
  if (c.height > 0 && (f.y < -kSlack || f.y + f.height() > box_h + kSlack)) return false;
  return true;
}

}  // namespace

double TextFit::ink_width() const {
  double w = 0;
  for (const auto& l : lines) w = std::max(w, l.width);
  return w;
}

double TextFit::ink_x() const {
  // Lines are aligned inside the block as the block is in the box; the widest starts first.
  const double inset = block_width - ink_width();
  if (inset <= 0 || align == Align::Left) return x;
  return x + (align == Align::Center ? inset / 2 : inset);
}

TextFit fit_text(const Control& c, const TextFitRequest& r, const FaceAt& face_at) {
  if (c.text.empty()) return {};
  const int own_px = std::max(1, static_cast<int>(std::lround(c.font_size * r.scale)));
  const double floor_size = std::min(c.font_size, kLegibleFontSize);
  const int floor_px =
      std::min(own_px, std::max(1, static_cast<int>(std::lround(floor_size * r.scale))));
  const int box_px = c.width > 0 ? static_cast<int>(std::lround(c.width * r.scale)) : 0;
  const int wrap_px = c.wrap ? box_px : 0;

  const TextFit own = lay_out(c, r, face_at(own_px), own_px, wrap_px);
  if (fits(c, r, own)) return own;
  TextFit last;
  for (int px = own_px - 1; px >= floor_px; --px) {
    last = lay_out(c, r, face_at(px), px, wrap_px);
    if (fits(c, r, last)) return last;
  }
  // A one-line text still too wide at the smallest size breaks at its box's width (never an
  // input: what is typed stays on its line).
  if (wrap_px == 0 && box_px > 0 && c.kind != ControlKind::Input) {
    for (int px = own_px; px >= floor_px; --px) {
      last = lay_out(c, r, face_at(px), px, box_px);
      if (fits(c, r, last)) return last;
    }
  }
  // Too much for the box at any legible size (a long text of a person's own): smaller would only
  // be harder to read, so it keeps its size, whole, as the control wraps it.
  return own;
}

TextBounds text_bounds(const Control& c, const TextFit& fit, double scale) {
  TextBounds b;
  if (fit.lines.empty() || scale <= 0) return b;
  const double sx = std::fabs(c.scale_x) / scale, sy = std::fabs(c.scale_y) / scale;
  b.x = c.x + fit.ink_x() * sx;
  b.y = c.y + fit.y * sy;
  b.width = fit.ink_width() * sx;
  b.height = fit.height() * sy;
  return b;
}

}  // namespace jr::platform

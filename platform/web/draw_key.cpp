// The frame's key at the canvas's pixel grid (see draw_key.h).
#include "platform/web/draw_key.h"

#include <cmath>
#include <functional>
#include <string_view>

namespace jr::platform::web {
namespace {

// FNV-1a over the fields, one value at a time.
struct Hash {
  uint64_t h = 1469598103934665603ull;
  void add(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  void add(std::string_view s) {
    add(std::hash<std::string_view>{}(s));
    add(s.size());
  }
  void add_px(double v) { add(static_cast<uint64_t>(std::llround(v))); }
};

}  // namespace

uint64_t draw_key(const Stage& stage, double px) {
  Hash k;
  k.add(stage.background());
  k.add(std::string_view(stage.focus_ring()));
  k.add(stage.size());
  for (size_t i = 0; i < stage.size(); ++i) {
    const Control& c = stage.at(i);
    k.add(reinterpret_cast<uintptr_t>(&c));
    k.add(c.visible ? 1 : 0);
    if (!c.visible) continue;
    k.add(static_cast<uint64_t>(c.kind));
    // The box as the canvas places it: both corners on its pixel grid.
    k.add_px(c.x * px);
    k.add_px(c.y * px);
    k.add_px(c.right() * px);
    k.add_px(c.bottom() * px);
    k.add_px(c.width * px);  // a scaled control's own size moves its text and picture fitting
    k.add_px(c.height * px);
    k.add_px(c.alpha * 255);
    k.add_px(c.corner_radius * px);
    k.add_px(c.font_size * px * 16);
    k.add(std::string_view(c.image));
    k.add(reinterpret_cast<uintptr_t>(c.image_data.get()));
    k.add(c.fill);
    k.add(c.has_tint ? c.tint | (1ull << 32) : 0);
    k.add(std::string_view(c.text));
    k.add(c.text_color);
    k.add(std::string_view(c.font));
    k.add((c.bold ? 1 : 0) | (c.wrap ? 2 : 0) | (static_cast<uint64_t>(c.align) << 2));
  }
  return k.h;
}

}  // namespace jr::platform::web

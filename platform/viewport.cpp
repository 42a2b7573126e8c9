// The stage fitted into a screen (see viewport.h).
#include "platform/viewport.h"

#include <algorithm>
#include <cmath>

namespace jr::platform {

Viewport fit_stage(int window_w, int window_h, double stage_w, double stage_h) {
  Viewport v;
  if (window_w <= 0 || window_h <= 0 || stage_w <= 0 || stage_h <= 0) return v;
  v.scale = std::min(window_w / stage_w, window_h / stage_h);
  v.offset_x = std::floor((window_w - stage_w * v.scale) / 2);
  v.offset_y = std::floor((window_h - stage_h * v.scale) / 2);
  return v;
}

}  // namespace jr::platform

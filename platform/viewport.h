// Where the stage lands on a screen of w x h pixels: one uniform scale, centred, the rest left
// as bars (letter-boxing). The desktop window and the web canvas place the stage the same way.
#pragma once

namespace jr::platform {

struct Viewport {
  double scale = 1;
  double offset_x = 0, offset_y = 0;
  int x() const { return static_cast<int>(offset_x); }
  int y() const { return static_cast<int>(offset_y); }
  // Screen pixel -> stage coordinate and back.
  double to_stage_x(double wx) const { return (wx - offset_x) / scale; }
  double to_stage_y(double wy) const { return (wy - offset_y) / scale; }
};
Viewport fit_stage(int window_w, int window_h, double stage_w, double stage_h);

}  // namespace jr::platform

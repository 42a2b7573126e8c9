// The record panel's moves: which controls slide when the panel opens and closes, how far, on
// which curve and for how long, all measured from the controls' resting y.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/tweens.h"

namespace jr::app {

struct PanelTween {
  std::string_view control;
  double from, to;
  double duration_s;
  platform::Ease ease;
};

// The controls whose resting y is recorded, in the order of init_pos_vert. footer_off_main has
// no entry: it moves by the resting y of footer_off.
std::span<const std::string_view> panel_rest_controls();
// The control whose resting y a control moves by (itself, or footer_off for footer_off_main).
std::string_view panel_rest_of(std::string_view control);

using RestY = std::function<double(std::string_view control)>;
// The opening moves; the last one's end lets a down swipe close the panel.
std::vector<PanelTween> panel_open_moves(const RestY& rest);
// The closing moves; the last one's end lets an up swipe open the panel again.
std::vector<PanelTween> panel_close_moves(const RestY& rest);

}  // namespace jr::app

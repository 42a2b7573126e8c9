// What a frame would show, at the canvas's pixel grid: two stages with the same key draw the
// same pixels but for anti-aliasing, so a change below one pixel (a seek knob creeping along
// while a joke plays) needs no new frame. Pure, tested natively.
#pragma once

#include <cstdint>

#include "platform/stage.h"

namespace jr::platform::web {

// A hash of every visible control's drawn state in stacking order (boxes in canvas pixels at
// `pixels_per_unit`, alpha in 1/255 steps, pictures, colours, texts and their style) and of the
// stage's background and focus ring. Hidden controls count only as hidden.
uint64_t draw_key(const Stage& stage, double pixels_per_unit);

}  // namespace jr::platform::web

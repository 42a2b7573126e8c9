// Whether a frame loop must draw this turn: only when what the stage shows changed, the caret
// moved to another input or the surface was damaged. Shared by the desktop and web loops.
#pragma once

#include <cstdint>
#include <string>

#include "platform/stage.h"

namespace jr::platform {

class RedrawGate {
 public:
  // Call once per turn after the turn's events, timers and sound; true means: draw and present
  // now (the first call is always true). Counts the frames it let through.
  bool frame_due(Stage& stage, const std::string& focused_input) {
    const uint64_t generation = stage.drawn_generation();
    const bool due =
        frames_ == 0 || damaged_ || generation != generation_ || focused_input != focus_;
    if (!due) return false;
    generation_ = generation;
    focus_ = focused_input;
    damaged_ = false;
    ++frames_;
    return true;
  }
  // The surface lost what was drawn on it (shown, exposed, resized): the next turn draws.
  void damage() { damaged_ = true; }
  int frames() const { return frames_; }

 private:
  uint64_t generation_ = 0;
  std::string focus_;
  bool damaged_ = false;
  int frames_ = 0;
};

}  // namespace jr::platform

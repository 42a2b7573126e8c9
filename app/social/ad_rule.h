// When an advert is due: the count of steps, the block of 20 s after the last one and the
// one-time advert of the record panel's first close.
#pragma once

namespace jr::app {

struct AdCount {
  int campaign = 0;     // adverts run above 0
  int flag_admob = 0;   // 1: blocked until the reset
  int counter = 0;      // steps counted, this one included
  int counter_ref = 2;  // the count at which the next advert is due
  int move_down = 1;    // 0: the first close of the record panel is under way
};

// Campaign on, not blocked, and the count exactly due (a count past it waits for the reset)
// or the first close of the panel.
bool advert_due(const AdCount& a);

}  // namespace jr::app

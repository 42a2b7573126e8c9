// The background fade: repeated subtraction, as the timer applies it tick by tick.
#include "app/audio/fade.h"

namespace jr::audio {

double backgr_volume_after(double start, int ticks) {
  double v = start;
  for (int i = 0; i < ticks; ++i) v = lower_backgr_volume(v);
  return v;
}

}  // namespace jr::audio

// The recorder's activity measure and recording clock.
#include "app/audio/activity.h"

#include <algorithm>

namespace jr::audio {

void ActivityMeasure::reset() {
  activity_list.clear();
  activity_counter = 0;
  activity_sum = 0;
  activity_avg = 0;
}

void ActivityMeasure::add_level(double level) {
  if (!(level >= 4)) return;  // whole level 3 or below, NaN and negative alike
  const int L = static_cast<int>(std::min(level, 1.0e6));  // whole numbers; no overflow
  activity_list.push_back(L);
  activity_counter = static_cast<int>(activity_list.size());
  activity_sum += L;
  const int n = activity_counter;
  const int v = static_cast<int>((activity_sum + L) / n);
  if (n < 10)
    activity_avg = v;
  else if (n > 10 && v > activity_avg)
    activity_avg = v;
}

void RecordingClock::reset() {
  minute = 0;
  second = 0;
  flag_reset_gettimer = 0;
}

void RecordingClock::on_block(int64_t now_ms) {
  if (flag_reset_gettimer == 0) {
    minute = 0;
    reset_gettimer = now_ms;
    flag_reset_gettimer = 1;
  }
  const int64_t elapsed = std::max<int64_t>(0, now_ms - reset_gettimer);  // the clock is monotonic
  second = static_cast<int>(std::min<int64_t>(elapsed / 1000, 60));
  if (second > 59) {
    ++minute;
    reset_gettimer = now_ms;
    second = 0;
  }
}

double level_bar_scale(double level) {
  return level / 30;
}

}  // namespace jr::audio

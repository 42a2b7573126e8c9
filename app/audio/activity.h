// The recorder's loudness measure and elapsed-time reading: the activity average of a take from
// the microphone's per-block levels, the minute/second of the recording timer, the level bar.
#pragma once

#include <cstdint>
#include <vector>

namespace jr::audio {

// The take's activity average. Levels of 3 or below are ignored. Each counted level L is
// stored, added to the sum, and v = int((sum + L) / n) with n the entries now (the newest level
// counts twice): while n < 10 the average is v; at n = 10 it is left as it was; from n = 11 on
// it becomes v only when v is larger.
struct ActivityMeasure {
  std::vector<int> activity_list;
  int activity_counter = 0;
  int64_t activity_sum = 0;
  int activity_avg = 0;

  // The start of a take: everything back to 0 and the list emptied.
  void reset();
  // One block's level from the microphone, 0..100; a fractional level is cut to a whole number
  // before it is judged and stored (the measure keeps whole numbers).
  void add_level(double level);
};

// A take whose average is below this is rejected when it stops.
inline constexpr int kMinActivityAvg = 5;
// The average a rejected take is left with (its preview then plays at voice volume 1).
inline constexpr int kRejectedActivityAvg = 10;

// The elapsed time shown while recording: minute and second, the second never above 59.
struct RecordingClock {
  int minute = 0;
  int second = 0;
  int64_t reset_gettimer = 0;   // clock reading (ms) at which the current minute began
  int flag_reset_gettimer = 0;  // 0 until the first block of the take

  // The start of a take (minute, second and the first-block flag back to 0).
  void reset();
  // One block of samples arrived at clock reading now_ms: the first block starts the minute;
  // then second = floor((now - reset_gettimer) / 1000), and above 59 the minute goes up by one,
  // the minute restarts now and second reads 0.
  void on_block(int64_t now_ms);
};

// Horizontal scale of the level bar for a microphone level: level / 30.
double level_bar_scale(double level);

}  // namespace jr::audio

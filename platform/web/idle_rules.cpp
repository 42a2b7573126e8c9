// The page's rest rules (see idle_rules.h).
#include "platform/web/idle_rules.h"

#include <algorithm>

namespace jr::platform::web {

// At 1000 ms, a deadline at 1015 gives 0 and one at 1100 gives 100; a deadline already past gives
// 0 too.
double frame_sleep_ms(bool busy, double now_ms, double next_due_ms) {
  constexpr double kFrameMs = 20;  // a deadline this close is met by the next frame
  if (busy) return 0;
  if (!(next_due_ms < kForever)) return kForever;
  double wait = next_due_ms - now_ms;
  return wait <= kFrameMs ? 0 : wait;
}

// With sound on at 1000 ms, a timer at 1250 and a frame at 1016, the next turn is at 1100; a
// moving tween makes it 1016.
double next_turn_due(const TurnDueInput& in) {
  double due = std::min(in.timer_due_ms, in.mirror_due_ms);
  if (!in.sound) return std::min(due, in.frame_due_ms);
  due = std::min(due, in.now_ms + kSoundTurnMs);
  return in.tweens ? std::min(due, in.frame_due_ms) : due;
}

// Parking takes two steps so that the tail already sent is still heard. An active channel returns
// to feeding from either state.
AudioRest next_audio_rest(const AudioRestInput& in) {
  if (in.active_channels > 0) return AudioRest::feeding;
  switch (in.now) {
    case AudioRest::feeding:
      return in.silent_for_ms >= kParkAfterMs ? AudioRest::draining : AudioRest::feeding;
    case AudioRest::draining:
      return in.unheard_frames <= 0 ? AudioRest::parked : AudioRest::draining;
    case AudioRest::parked:
      return AudioRest::parked;
  }
  return in.now;
}

bool draw_on_next_turn(double work_ms, bool put_off_last_turn) {
  return !put_off_last_turn && work_ms > kDrawAfterWorkMs;
}

// After the first turn, missing fonts hold up the preparation only until kFontWaitMs; then it goes
// on without them.
FirstFrameStep first_frame_step(const FirstFrameInput& in) {
  if (in.turns_done == 0) return FirstFrameStep::app_turn;
  if (in.prepared) return FirstFrameStep::draw;
  if (!in.fonts_ready && in.since_start_ms < kFontWaitMs) return FirstFrameStep::wait_for_fonts;
  return FirstFrameStep::prepare;
}

}  // namespace jr::platform::web

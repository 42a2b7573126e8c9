// The page's frame loop at rest: after a turn with nothing moving and nothing due, no animation
// frame is asked for; a timer wakes it at the next deadline, and every event from the page does.
#pragma once

#include <functional>

namespace jr::platform::web {

// The turn a timer runs while the loop rests: a deadline (sound to feed, a timer of the app)
// needs a turn, not an animation frame, so the compositor makes no frame for it; a turn that
// finds something moving wakes the loop. Without one, the timer wakes the loop.
void set_timer_turn(std::function<void()> turn);

// After each turn: sleeps (pauses the animation-frame loop) for frame_sleep_ms(...) when that is
// not 0, the timer's turn running at its end; kForever sleeps until wake_frame_loop(). 0 from a
// timer's turn wakes the loop.
void rest_frame_loop(bool busy, double now_ms, double next_due_ms);
// Called by every entry from the page (input, network, sound, pictures): the next frame runs.
void wake_frame_loop();
// Whether the loop sleeps now (for the page's figures).
bool frame_loop_resting();

}  // namespace jr::platform::web

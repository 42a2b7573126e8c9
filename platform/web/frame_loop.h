// The page's frame loop at rest: after a turn with nothing moving and nothing due, no animation
// frame is asked for; a timer wakes it at the next deadline, and every event from the page does.
#pragma once

namespace jr::platform::web {

// After each turn: sleeps (pauses the animation-frame loop) for frame_sleep_ms(...) when that is
// not 0; kForever sleeps until wake_frame_loop().
void rest_frame_loop(bool busy, double now_ms, double next_due_ms);
// Called by every entry from the page (input, network, sound, pictures): the next frame runs.
void wake_frame_loop();
// Whether the loop sleeps now (for the page's figures).
bool frame_loop_resting();

}  // namespace jr::platform::web

// When the page may rest: how long the frame loop may sleep after a turn, and what the sound
// output does with the context when nothing plays. Pure, tested natively.
#pragma once

#include <cstdint>
#include <limits>

namespace jr::platform::web {

inline constexpr double kForever = std::numeric_limits<double>::infinity();

// After a turn: 0 = ask for the next animation frame; otherwise the ms to sleep (kForever: until
// the page wakes the loop). Busy (something moves, plays or is being driven) or a deadline
// within the next frame: no sleep.
double frame_sleep_ms(bool busy, double now_ms, double next_due_ms);

// While sound plays and nothing moves, a turn this often is enough: the mixer's ends and
// generated blocks (186 ms stay queued), the stream's pacing, a position shown (the knob of a
// 3-minute joke moves a pixel every few turns); the worklet's own reports feed it in between.
inline constexpr double kSoundTurnMs = 100;

// When the next turn falls due: the scheduler's next timer tick and frame, the mirror's catch-up,
// and while sound plays a turn every kSoundTurnMs. While sound plays and no tween moves, the
// frames asked for are the player's progress: they ride on those turns (the scheduler runs the
// frames that fell due in between), so the page asks for no animation frame 60 times a second.
struct TurnDueInput {
  double now_ms = 0;
  double timer_due_ms = kForever;  // the next running timer's tick
  double frame_due_ms = kForever;  // the next frame, when an active frame callback wants one
  double mirror_due_ms = kForever;
  bool sound = false;   // a channel or a stream plays
  bool tweens = false;  // a tween moves a control
};
double next_turn_due(const TurnDueInput& in);

// The sound context's rest. Feeding: blocks go to the worklet. Draining: nothing has played for
// a while, no new blocks; once the worklet has played every block sent, the context is
// suspended (Parked). A channel that starts again resumes feeding at once.
enum class AudioRest { feeding, draining, parked };
inline constexpr double kParkAfterMs = 1500;
struct AudioRestInput {
  AudioRest now = AudioRest::feeding;
  int active_channels = 0;
  double silent_for_ms = 0;    // since the mixer last had a channel
  int64_t unheard_frames = 0;  // sent to the worklet, not yet played
};
AudioRest next_audio_rest(const AudioRestInput& in);

// A turn whose own work (timers, requests' answers, the script) took longer than this draws its
// frame on the next turn instead, so the work and the drawing are two shorter tasks; never twice
// in a row, so a phone that is slow every turn still draws every other one.
inline constexpr double kDrawAfterWorkMs = 20;
bool draw_on_next_turn(double work_ms, bool put_off_last_turn);

// The turns before the first frame, each a task of its own on a slow phone: the app's own first
// work (requests, timers) in one, then waiting for the web fonts (up to kFontWaitMs from the
// start, so the texts are measured once, in their real font), then measuring the texts and
// asking for the pictures in one, then the drawing.
enum class FirstFrameStep { app_turn, wait_for_fonts, prepare, draw };
inline constexpr double kFontWaitMs = 1000;
struct FirstFrameInput {
  int turns_done = 0;  // turns before the first frame so far
  bool prepared = false;
  bool fonts_ready = false;
  double since_start_ms = 0;
};
FirstFrameStep first_frame_step(const FirstFrameInput& in);

}  // namespace jr::platform::web

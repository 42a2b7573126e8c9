// Seeking in a joke: dragging the player's knob along the track moves the voice, the loop and
// the bar; the release resumes the play from there without reporting it.
#include <algorithm>

#include "app/audio/player_math.h"
#include "app/audio/voice_position.h"
#include "app/core/grentu.h"
#include "platform/audio/mp3_decoder.h"

namespace jr::app {

namespace {
constexpr double kKnobDragged = 15, kKnobIdle = 8;
}

void grentu::player_startDragging() {
  stop_all_sound();
  channel_voice = channel_backgr = 0;
  detach_progress();
  // A seek during the fade takes over from it: the release starts the voice itself.
  P.scheduler.reset(timer_backgr);
  hold_vertical_moves();
  flag_play_call_php = 1;
  hold_footer(true);
  auto& knob = c("player_actual");
  knob.width = knob.height = kKnobDragged;
  // The knob follows the pointer's x within player_boundsRect (its y is fixed there).
  const Rect b = player_boundsRect;
  auto place = [this, b](double x) {
    auto& k = c("player_actual");
    k.x = std::clamp(x, b.x, b.x + b.width);
    k.y = b.y;
  };
  place(knob.x);
  drag_move = [this, place](double x, double) {
    place(x);
    player_updateDragging();
  };
  drag_up = [this](double, double) { player_stopDragging(); };
  player_updateDragging();
}

void grentu::player_updateDragging() {
  if (!sound_voice_pitched) return;
  const auto& track = c("player_track");
  const double loop_ms = sound_backgr ? sound_backgr->length_ms() : 0;
  const auto s = audio::seek_positions(c("player_actual").x, track.x, track.width,
                                       sound_voice_pitched->bytes_total(),
                                       sound_voice_pitched->length_ms(), _rate, loop_ms);
  // The voice resumes at the MP3 frame that the shifter reads at that output position, so
  // the voice heard matches the bar.
  channel_voice_pitch_pos =
      audio::source_frame_for_output(s.channel_voice_pos * platform::kOutputRate / 1000.0, _rate);
  channel_voice_pos = s.channel_voice_pos;
  channel_backgr_pos = s.channel_backgr_pos;
  c("progressBar").scale_x = s.bar_scale;
}

void grentu::player_stopDragging() {
  onPlayClick();  // flag_play_call_php is 1: resumes without reporting or counting
  drag_move = nullptr;
  drag_up = nullptr;
  allow_vertical_moves();
  hold_footer(false);
  auto& knob = c("player_actual");
  knob.width = knob.height = kKnobIdle;
}

}  // namespace jr::app

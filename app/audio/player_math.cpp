// The joke player's arithmetic, in double as the player computes it.
#include "app/audio/player_math.h"

#include <cmath>

#include "app/audio/pitch_shifter.h"

namespace jr::audio {

// Turns a voice position and MP3 length into a percentage, from which the bar, knob, time and end
// flag follow, and turns a knob position back into play positions. Both directions use the factor
// R - 0.1, and a seek gets its bar from progress_percent too.
double voice_volume(double activity_avg) {
  // The negated test also catches NaN; an infinite average would otherwise give volume 0.
  if (!(activity_avg > 0) || !std::isfinite(activity_avg)) return 1.0;
  return 10 / activity_avg;
}

unsigned progress_percent(double voice_pos_ms, double length_ms, double rate) {
  if (!(length_ms > 0)) return 100;
  const double R = sane_pitch_rate(rate);
  // With R = 1.1, 5000 ms of 10000 ms gives 50. Nothing caps p at 100, so later positions go
  // beyond it.
  const double p = std::round(100 * (voice_pos_ms / length_ms * (R - 0.1)));
  if (!(p > 0)) return 0;
  // Capped before the cast, because converting a double outside unsigned's range is undefined.
  return p >= 1.0e9 ? 1000000000u : static_cast<unsigned>(p);
}

ProgressView progress_view(double voice_pos_ms, double length_ms, double rate, double track_x,
                           double track_width) {
  ProgressView v;
  v.p = progress_percent(voice_pos_ms, length_ms, rate);
  v.bar_scale = v.p / 100.0;
  v.knob_x = track_x + 2 + v.p * track_width / 100;
  const double len = length_ms > 0 ? length_ms : 0;
  v.seconds = static_cast<int64_t>(std::round(len / 1000 * v.p / 100));
  v.ended = v.p >= 100;
  return v;
}

std::string elapsed_text(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const int64_t s = seconds % 60;
  return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

double pause_pitch_pos(int64_t mp3_bytes, unsigned p) {
  return static_cast<double>(mp3_bytes) * 3 * p / 100;
}

SeekPositions seek_positions(double knob_x, double track_x, double track_width, int64_t mp3_bytes,
                             double length_ms, double rate, double loop_length_ms) {
  SeekPositions s;
  if (knob_x < track_x)
    s.f = 0.01;
  else if (knob_x > track_x + track_width)
    s.f = 0.99;
  else
    s.f = track_width > 0 ? (knob_x - track_x) / track_width : 0.01;
  const double R = sane_pitch_rate(rate);
  s.channel_voice_pitch_pos = static_cast<double>(mp3_bytes) * 3 * s.f;
  // Inverts the progress formula: 10000 ms, R = 1.1 and f = 0.25 give 2500 ms, hence p = 25.
  s.channel_voice_pos = (length_ms > 0 ? length_ms : 0) / (R - 0.1) * s.f;
  s.channel_backgr_pos = loop_length_ms > 0 ? std::fmod(s.channel_voice_pos, loop_length_ms) : 0;
  s.bar_scale = progress_percent(s.channel_voice_pos, length_ms, rate) / 100.0;
  return s;
}

}  // namespace jr::audio

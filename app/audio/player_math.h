// The joke player's arithmetic: voice volume from the teller's activity average, the progress
// with its R - 0.1 factor and the end of a joke, the elapsed-time text, pause and seek positions.
#pragma once

#include <cstdint>
#include <string>

namespace jr::audio {

// Voice volume 10 / A for a joke whose activity average is A. An average that is missing, not
// a number, 0 or negative has no finite 10 / A: such a joke plays at volume 1, as a take that
// the recorder rejected (average 10) does.
double voice_volume(double activity_avg);

// Progress of the voice: p = round(100 x (voice position / MP3 length x (R - 0.1))), R the rate
// the shifter plays (sane_pitch_rate of the joke's rate), never below 0. A sound of no length
// is at its end at once (p = 100).
unsigned progress_percent(double voice_pos_ms, double length_ms, double rate);

struct ProgressView {
  unsigned p = 0;
  double bar_scale = 0;  // p / 100
  double knob_x = 0;     // track x + 2 + p x track width / 100
  int64_t seconds = 0;   // t = round(length / 1000 x p / 100)
  bool ended = false;    // p >= 100: the joke ends
};
ProgressView progress_view(double voice_pos_ms, double length_ms, double rate, double track_x,
                           double track_width);

// The time text "m:ss" for t whole seconds (minutes unpadded).
std::string elapsed_text(int64_t seconds);

// Pause: the frame of the MP3 the next play extracts from, MP3 bytes x 3 x p / 100 (three frames
// per compressed byte stand in for the decoder's position).
double pause_pitch_pos(int64_t mp3_bytes, unsigned p);

// Seek: where the knob at knob_x puts the player.
struct SeekPositions {
  double f = 0;                        // 0.01 left of the track, 0.99 right of it
  double channel_voice_pitch_pos = 0;  // MP3 bytes x 3 x f
  double channel_voice_pos = 0;        // MP3 length / (R - 0.1) x f, in ms
  double channel_backgr_pos = 0;       // the same modulo the loop's length (0 with no loop)
  double bar_scale = 0;                // round(100 x (voice pos / length x (R - 0.1))) / 100
};
SeekPositions seek_positions(double knob_x, double track_x, double track_width, int64_t mp3_bytes,
                             double length_ms, double rate, double loop_length_ms);

}  // namespace jr::audio

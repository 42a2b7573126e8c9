// The background fade shared by joke playback and the preview: a 50 ms timer of 17 ticks, each
// lowering the background volume by 0.05; the voice starts once the volume is below 0.15.
#pragma once

namespace jr::audio {

inline constexpr int kFadeTickMs = 50;
inline constexpr int kFadeTicks = 17;
inline constexpr double kFadeStep = 0.05;
inline constexpr double kFadeVoiceStart = 0.15;

// One tick of the fade: the new background volume.
inline double lower_backgr_volume(double volume) {
  return volume - kFadeStep;
}

// True once the fade has gone far enough for the voice to start (repeated subtraction from 1 in
// double first gets here at the 17th tick, 850 ms after the start).
inline bool fade_reached_voice(double volume) {
  return volume < kFadeVoiceStart;
}

// The background volume after `ticks` ticks from `start`, by the same repeated subtraction.
double backgr_volume_after(double start, int ticks);

}  // namespace jr::audio

// The voice slider of the record panel: from the knob's x to the preview's read step, the
// thinning percentage in the slider's label and the pitch value the upload sends.
#pragma once

namespace jr::audio {

// The knob's track: x from 145 to 280 (slider_boundsRect x 145, width 135).
inline constexpr double kSliderLeft = 145;
inline constexpr double kSliderRight = 280;

struct VoiceSlider {
  double slider_value = 0.5;  // int((0.5 + (x - 145) / 891) x 100) / 100: 0.5 .. 0.65
  int thin_percent = 0;       // N of the label: int((slider_value - 0.5) x 2 x 100 x 3.34)
  double pitch_value = 1;     // slider_value x 2: the rate the upload sends, 1 .. 1.3
};

// Values for a knob at x (the drag keeps the knob on the track; x outside it counts as the
// nearer end).
VoiceSlider voice_slider_at(double x);

}  // namespace jr::audio

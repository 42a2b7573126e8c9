// The voice slider's arithmetic, in double as the label and the upload show it.
#include "app/audio/voice_slider.h"

#include <algorithm>

namespace jr::audio {

VoiceSlider voice_slider_at(double x) {
  if (!(x >= kSliderLeft)) x = kSliderLeft;  // NaN too
  x = std::min(x, kSliderRight);
  VoiceSlider v;
  v.slider_value = static_cast<int>((0.5 + (x - 145) / 891) * 100) / 100.0;
  v.thin_percent = static_cast<int>((v.slider_value - 0.5) * 2 * 100 * 3.34);
  v.pitch_value = v.slider_value * 2;
  return v;
}

}  // namespace jr::audio

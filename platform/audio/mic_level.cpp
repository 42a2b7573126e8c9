// Peak level of a microphone block (see mic_level.h).
#include "platform/audio/mic_level.h"

#include <algorithm>
#include <cmath>

namespace jr::platform {

double activity_of_block(const float* samples, int count, double gain_0_100) {
  double g = std::clamp(gain_0_100, 0.0, 100.0) / 50.0;
  double peak = 0;
  for (int i = 0; i < count; ++i) peak = std::max(peak, std::fabs(double(samples[i]) * g));
  return std::floor(std::min(peak, 1.0) * 100.0);
}

}  // namespace jr::platform

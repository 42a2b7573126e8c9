// The loudness of one microphone block as every platform measures it.
#pragma once

namespace jr::platform {

// The activity level of a block: the peak of |sample| after the gain, as a percentage of full
// scale (0-100, rounded down). Gain 50 is unity; 0 mutes, 100 doubles.
double activity_of_block(const float* samples, int count, double gain_0_100);

}  // namespace jr::platform

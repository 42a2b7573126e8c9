// The upload's arithmetic: the probe's size, the seconds-left countdown from the two round
// trips and the two probe uploads, and the take's length field.
#pragma once

#include <cstdint>

namespace jr::publish {

inline constexpr int64_t kProbeBytes = 50000;

// What one publish measured, all in ms, and the compressed body's length W. A time that has
// not arrived (or whose request failed) stays 0.
struct SpeedCheck {
  int64_t g1 = 0, g2 = 0;  // the two plain round trips
  int64_t t1 = 0, t2 = 0;  // the two probe uploads
  int64_t body_bytes = 0;  // W
};

// The probe uploads send the body's first 50,000 bytes, or the whole body when it is shorter.
int64_t probe_bytes(int64_t body_bytes);

// N at countdown step k (1, 2, ...): ceil(W x ((min(T1, T2) - (G1 + G2) / 2) / P) / 1000) - k,
// P the probe's size, computed exactly (no floating-point rounding at whole seconds).
int64_t countdown_seconds(const SpeedCheck& s, int64_t k);

// Below 2 seconds the countdown gives way to "Almost ready...".
inline bool countdown_done(int64_t seconds) {
  return seconds < 2;
}

// The take's length for the upload: whole seconds rounded up, ceil(bytes / 44100 / 4).
int64_t take_length_seconds(int64_t take_bytes);

}  // namespace jr::publish

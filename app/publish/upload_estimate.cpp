// The countdown estimate and the length field in whole numbers.
#include "app/publish/upload_estimate.h"

#include <algorithm>

namespace jr::publish {

namespace {
// ceil(a / b) for b > 0 and any sign of a.
int64_t ceil_div(int64_t a, int64_t b) {
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}
}  // namespace

int64_t probe_bytes(int64_t body_bytes) {
  return std::clamp<int64_t>(body_bytes, 0, kProbeBytes);
}

int64_t countdown_seconds(const SpeedCheck& s, int64_t k) {
  const int64_t p = probe_bytes(s.body_bytes);
  if (p <= 0) return -k;
  // W x (min(T) - (G1 + G2) / 2) / P / 1000 = W x (2 min(T) - G1 - G2) / (2 x P x 1000).
  const int64_t per_probe = 2 * std::min(s.t1, s.t2) - s.g1 - s.g2;
  return ceil_div(s.body_bytes * per_probe, 2 * p * 1000) - k;
}

int64_t take_length_seconds(int64_t take_bytes) {
  constexpr int64_t kBytesPerSecond = 44100 * 4;
  return take_bytes <= 0 ? 0 : ceil_div(take_bytes, kBytesPerSecond);
}

}  // namespace jr::publish

// The preview generator. The read position is a running sum (x += r per float); the fast path
// computes the same sums in closed form over runs where the sum provably grows by one constant
// double step, so the floats need no loop-carried addition.
#include "app/audio/preview_generator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace jr::audio {

namespace {

// Ends the block at float `n` when the take is used up: whole frames only.
int64_t finish_block(float* out, int64_t n) {
  if (n % 2 == 1) {
    out[n] = out[n - 1];
    ++n;
  }
  return n;
}

// Sample index for read position x, or -1 when the take has no sample there (NaN included).
inline int64_t sample_index(double x, int64_t size) {
  if (!(x > -1.0) || !(x < static_cast<double>(size))) return -1;
  return static_cast<int64_t>(x);
}

// How many further steps z -> fl(z + r) starting at z1 = fl(x + r) are exact steps of d: all of
// them stay inside the binade [2^e, 2^(e+1)) of x and z1, where every double is a multiple of
// u = 2^(e-52), so fl(z + r) = z + u x (r/u rounded to a whole number). That rounding is the
// same for every z except at a tie, where it picks the even multiple of u; z1 is a sum rounded
// inside the binade (so even after a tie), and so is every later sum, so from z1 on the step is
// the constant d = fl(z1 + r) - z1, and z1 + k d is exact in double.
// Returns 0 when no safe run exists (the caller then steps one by one).
int64_t constant_step_run(double x, double z1, double d, double r) {
  if (!(x > 0) || !(d > 0)) return 0;
  const int e = std::ilogb(z1);
  if (std::ilogb(x) != e || std::ilogb(z1 + d) != e) return 0;
  const double top = std::ldexp(1.0, e + 1);
  const double u = std::ldexp(1.0, e - 52);
  // Step k (from z1 + k d) stays in the binade while z1 + k d + r <= top - 2u; one step of
  // margin covers the rounding of this estimate.
  const double room = (top - 2 * u - r) - z1;
  if (!(room > 0)) return 0;
  const double k = std::floor(room / d) - 1;
  if (!(k > 0)) return 0;
  return static_cast<int64_t>(std::min(k, 1.0e9));
}

// How many of z1 + k d (k = 0 .. run - 1, increasing) lie below `size`: an estimate by
// division, then corrected on the exact values.
int64_t floats_inside(double z1, double d, int64_t run, int64_t size) {
  const double limit = static_cast<double>(size);
  auto inside = [&](int64_t k) { return z1 + static_cast<double>(k) * d < limit; };
  int64_t k =
      static_cast<int64_t>(std::clamp(std::ceil((limit - z1) / d), 0.0, static_cast<double>(run)));
  while (k > 0 && !inside(k - 1)) --k;
  while (k < run && inside(k)) ++k;
  return k;
}

// out[k] = s[int(z1 + k d)] for k < m; every index is inside the take (and below 2^31).
void read_run(const float* __restrict s, float* __restrict out, double z1, double d, int64_t m) {
  int64_t k = 0;
#if defined(__SSE2__)
  const __m128d base = _mm_set1_pd(z1), step = _mm_set1_pd(d), two = _mm_set1_pd(2.0);
  __m128d vk = _mm_set_pd(1.0, 0.0);
  for (; k + 1 < m; k += 2) {
    const __m128i j = _mm_cvttpd_epi32(_mm_add_pd(base, _mm_mul_pd(vk, step)));
    vk = _mm_add_pd(vk, two);
    out[k] = s[_mm_cvtsi128_si32(j)];
    out[k + 1] = s[_mm_cvtsi128_si32(_mm_shuffle_epi32(j, 1))];
  }
#endif
  for (; k < m; ++k) out[k] = s[static_cast<int64_t>(z1 + static_cast<double>(k) * d)];
}

}  // namespace

int64_t preview_block_reference(std::span<const float> take, double r, double& playbackPosition,
                                std::span<float> out) {
  if (out.size() < static_cast<size_t>(PREVIEW_BLOCK_FLOATS)) return 0;
  const int64_t size = static_cast<int64_t>(take.size());
  double x = playbackPosition;
  int64_t prev_j = INT64_MIN;  // no sample fetched yet
  float sample = 0;
  int64_t n = 0;
  for (; n < PREVIEW_BLOCK_FLOATS; ++n) {
    const int64_t j = sample_index(x, size);
    if (j != prev_j) {
      if (j < 0) {
        n = finish_block(out.data(), n);
        break;
      }
      sample = take[static_cast<size_t>(j)];
      prev_j = j;
    }
    out[static_cast<size_t>(n)] = sample;
    x += r;
  }
  playbackPosition += PREVIEW_BLOCK_FLOATS * r;
  return n;
}

int64_t preview_block(std::span<const float> take, double r, double& playbackPosition,
                      std::span<float> out) {
  if (out.size() < static_cast<size_t>(PREVIEW_BLOCK_FLOATS)) return 0;
  const float* s = take.data();
  float* o = out.data();
  const int64_t size = static_cast<int64_t>(take.size());
  // The closed form needs a growing sum; indices go through 32-bit conversions.
  const bool fast = r >= 1e-6 && r <= 1e6 && playbackPosition >= 0 && size < (INT64_C(1) << 31);
  double x = playbackPosition;  // the exact running sum at float n
  int64_t n = 0;

  while (n < PREVIEW_BLOCK_FLOATS) {
    // Float n itself, from the running sum.
    const int64_t j = sample_index(x, size);
    if (j < 0) {
      n = finish_block(o, n);
      playbackPosition += PREVIEW_BLOCK_FLOATS * r;
      return n;
    }
    o[n] = s[j];
    const double z1 = x + r;  // the running sum at float n + 1
    ++n;

    const int64_t run = fast ? std::min<int64_t>(constant_step_run(x, z1, (z1 + r) - z1, r),
                                                 PREVIEW_BLOCK_FLOATS - n)
                             : 0;
    if (run < 8) {
      x = z1;
      continue;
    }
    // Floats n .. n + run - 1 read at z1 + k d, up to where the take is used up.
    const double d = (z1 + r) - z1;
    const int64_t in_take = floats_inside(z1, d, run, size);
    read_run(s, o + n, z1, d, in_take);
    if (in_take < run) {
      n = finish_block(o, n + in_take);
      playbackPosition += PREVIEW_BLOCK_FLOATS * r;
      return n;
    }
    n += run;
    x = z1 + static_cast<double>(run) * d;
  }
  playbackPosition += PREVIEW_BLOCK_FLOATS * r;
  return n;
}

}  // namespace jr::audio

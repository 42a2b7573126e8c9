// The voice generator of joke playback: extraction of a block's source frames into the reused
// scratch buffer, then the interpolation loop, written so that each output frame is independent.
#include "app/audio/pitch_shifter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/audio/mp3_decoder.h"

namespace jr::audio {

double sane_pitch_rate(double rate) {
  if (!(rate > 0) || !std::isfinite(rate)) return 1.0;
  return std::clamp(rate, 0.25, 4.0);
}

namespace {

// Start frame of the next extraction: the stored position rounded down, never negative.
int64_t extraction_start(double pitch_pos) {
  if (!(pitch_pos > 0)) return 0;
  if (pitch_pos >= 9.0e15) return INT64_C(9000000000000000);  // past any sound: reads nothing
  return static_cast<int64_t>(pitch_pos);
}

// The interpolation loop. `src` holds at least jmax + 2 frames; j is clamped to jmax only as a
// guard (the block arithmetic keeps j + 1 below the frames extracted plus one). Each output
// frame is computed on its own (no running sums), so the loop has no carried dependency.
inline void interpolate_one(const float* __restrict src, float* __restrict out, int64_t i,
                            double alpha, double rate, int64_t jmax) {
  const double x = alpha + static_cast<double>(i) * rate;
  int64_t j = static_cast<int64_t>(x);
  const double w = x - static_cast<double>(j);
  j = std::min(j, jmax);
  const float* f = src + 2 * j;
  const double l0 = f[0], r0 = f[1], l1 = f[2], r1 = f[3];
  out[2 * i] = static_cast<float>(l0 + w * (l1 - l0));
  out[2 * i + 1] = static_cast<float>(r0 + w * (r1 - r0));
}

#if defined(__x86_64__) || defined(__i386__)
// Two output frames per step with SSE2 (part of every x86-64): the same double operations in
// the same order as interpolate_one, so the floats are identical.
void interpolate_sse2(const float* __restrict src, float* __restrict out, int64_t count,
                      double alpha, double rate, int64_t jmax) {
  const __m128d va = _mm_set1_pd(alpha);
  const __m128d vr = _mm_set1_pd(rate);
  const __m128d two = _mm_set1_pd(2.0);
  __m128d vi = _mm_set_pd(1.0, 0.0);  // i, i + 1 (exact: i < 2^53)
  const int jm = static_cast<int>(jmax);
  int64_t i = 0;
  for (; i + 1 < count; i += 2) {
    const __m128d x = _mm_add_pd(va, _mm_mul_pd(vi, vr));
    vi = _mm_add_pd(vi, two);
    const __m128i ji = _mm_cvttpd_epi32(x);  // x < 2^31: a block reads at most ~33k frames
    const __m128d w = _mm_sub_pd(x, _mm_cvtepi32_pd(ji));
    const int j0 = std::min(_mm_cvtsi128_si32(ji), jm);
    const int j1 = std::min(_mm_cvtsi128_si32(_mm_shuffle_epi32(ji, 1)), jm);
    const __m128 f0 = _mm_loadu_ps(src + 2 * j0);  // l0 r0 l1 r1 of frame i
    const __m128 f1 = _mm_loadu_ps(src + 2 * j1);
    const __m128d a0 = _mm_cvtps_pd(f0), b0 = _mm_cvtps_pd(_mm_movehl_ps(f0, f0));
    const __m128d a1 = _mm_cvtps_pd(f1), b1 = _mm_cvtps_pd(_mm_movehl_ps(f1, f1));
    const __m128d o0 = _mm_add_pd(a0, _mm_mul_pd(_mm_unpacklo_pd(w, w), _mm_sub_pd(b0, a0)));
    const __m128d o1 = _mm_add_pd(a1, _mm_mul_pd(_mm_unpackhi_pd(w, w), _mm_sub_pd(b1, a1)));
    _mm_storeu_ps(out + 2 * i, _mm_movelh_ps(_mm_cvtpd_ps(o0), _mm_cvtpd_ps(o1)));
  }
  for (; i < count; ++i) interpolate_one(src, out, i, alpha, rate, jmax);
}

// Four output frames per step with AVX2 where the processor has it: frames are paired so that
// one 4-wide double operation does the left and right of two frames. No FMA is enabled, so
// every operation rounds as in interpolate_one.
__attribute__((target("avx2"))) void interpolate_avx2(const float* __restrict src,
                                                      float* __restrict out, int64_t count,
                                                      double alpha, double rate, int64_t jmax) {
  const __m256d va = _mm256_set1_pd(alpha);
  const __m256d vr = _mm256_set1_pd(rate);
  const __m256d four = _mm256_set1_pd(4.0);
  __m256d vi01 = _mm256_set_pd(1.0, 1.0, 0.0, 0.0);  // i, i, i+1, i+1: the frames' two channels
  __m256d vi23 = _mm256_set_pd(3.0, 3.0, 2.0, 2.0);
  const __m128i jm = _mm_set1_epi32(static_cast<int>(jmax));
  int64_t i = 0;
  for (; i + 3 < count; i += 4) {
    const __m256d x01 = _mm256_add_pd(va, _mm256_mul_pd(vi01, vr));
    const __m256d x23 = _mm256_add_pd(va, _mm256_mul_pd(vi23, vr));
    vi01 = _mm256_add_pd(vi01, four);
    vi23 = _mm256_add_pd(vi23, four);
    const __m128i j01 = _mm256_cvttpd_epi32(x01);
    const __m128i j23 = _mm256_cvttpd_epi32(x23);
    const __m256d w01 = _mm256_sub_pd(x01, _mm256_cvtepi32_pd(j01));
    const __m256d w23 = _mm256_sub_pd(x23, _mm256_cvtepi32_pd(j23));
    const __m128i c01 = _mm_min_epi32(j01, jm), c23 = _mm_min_epi32(j23, jm);
    const __m128 f0 = _mm_loadu_ps(src + 2 * _mm_cvtsi128_si32(c01));
    const __m128 f1 = _mm_loadu_ps(src + 2 * _mm_extract_epi32(c01, 2));
    const __m128 f2 = _mm_loadu_ps(src + 2 * _mm_cvtsi128_si32(c23));
    const __m128 f3 = _mm_loadu_ps(src + 2 * _mm_extract_epi32(c23, 2));
    // [l0 r0 of frame i, l0 r0 of frame i+1] and the same of the following source frames.
    const __m256d a01 = _mm256_cvtps_pd(_mm_movelh_ps(f0, f1));
    const __m256d b01 = _mm256_cvtps_pd(_mm_movehl_ps(f1, f0));
    const __m256d a23 = _mm256_cvtps_pd(_mm_movelh_ps(f2, f3));
    const __m256d b23 = _mm256_cvtps_pd(_mm_movehl_ps(f3, f2));
    const __m256d o01 = _mm256_add_pd(a01, _mm256_mul_pd(w01, _mm256_sub_pd(b01, a01)));
    const __m256d o23 = _mm256_add_pd(a23, _mm256_mul_pd(w23, _mm256_sub_pd(b23, a23)));
    _mm_storeu_ps(out + 2 * i, _mm256_cvtpd_ps(o01));
    _mm_storeu_ps(out + 2 * i + 4, _mm256_cvtpd_ps(o23));
  }
  for (; i < count; ++i) interpolate_one(src, out, i, alpha, rate, jmax);
}
#endif

void interpolate_scalar(const float* __restrict src, float* __restrict out, int64_t count,
                        double alpha, double rate, int64_t jmax) {
  for (int64_t i = 0; i < count; ++i) interpolate_one(src, out, i, alpha, rate, jmax);
}

using InterpolateFn = void (*)(const float*, float*, int64_t, double, double, int64_t);

InterpolateFn pick_interpolate(PitchKernel kernel) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  if (kernel == PitchKernel::Avx2 && has_avx2) return interpolate_avx2;
  if (kernel == PitchKernel::Avx2 || kernel == PitchKernel::Sse2) return interpolate_sse2;
#endif
  (void)kernel;
  return interpolate_scalar;
}

PitchKernel g_kernel = PitchKernel::Avx2;  // the fastest the processor offers

// `in_place`, when given, holds all `in_place_frames` frames of the sound contiguously: a block
// whose frames (with the two guard frames) lie inside it is read there without the copy, which
// gives the same floats as reading them from the scratch.
template <class Extract>
PitchBlock block_impl(PitchShifterState& st, double rate, Extract&& extract, std::span<float> out,
                      const float* in_place = nullptr, int64_t in_place_frames = 0) {
  PitchBlock b;
  if (out.size() < static_cast<size_t>(2 * BLOCK_SIZE)) return b;

  const double R = sane_pitch_rate(rate);
  const double scaled = BLOCK_SIZE * R;
  b.need = static_cast<int64_t>(std::ceil(scaled)) + 2;
  if (!std::isfinite(st._position)) st._position = 0;
  const double alpha = st._position - std::floor(st._position);
  const int64_t start = extraction_start(st.channel_voice_pitch_pos);

  const float* src = nullptr;
  if (in_place != nullptr && start <= in_place_frames - (b.need + 2)) {
    src = in_place + 2 * start;
    b.got = b.need;
  } else {
    // Two spare frames past `need` so that every clamped read stays inside the buffer.
    const size_t floats = static_cast<size_t>(b.need + 2) * 2;
    if (st._target.size() < floats) st._target.resize(floats);
    float* target = st._target.data();
    b.got = std::clamp<int64_t>(extract(target, start, b.need), 0, b.need);
    // Frames past what the sound handed out are silence, not what an earlier block left here.
    std::memset(target + 2 * b.got, 0, static_cast<size_t>(b.need + 2 - b.got) * 2 * sizeof(float));
    src = target;
  }

  b.count = b.got == b.need ? BLOCK_SIZE
                            : std::min<int64_t>(
                                  BLOCK_SIZE, static_cast<int64_t>(static_cast<double>(b.got) / R));
  pick_interpolate(g_kernel)(src, out.data(), b.count, alpha, R, b.need);
  std::fill(out.begin() + 2 * b.count, out.begin() + 2 * BLOCK_SIZE, 0.0f);

  st._position += scaled;
  st.channel_voice_pitch_pos += static_cast<double>(b.need);
  return b;
}

}  // namespace

void set_pitch_kernel(PitchKernel kernel) {
  g_kernel = kernel;
}

PitchBlock pitch_shift_block(PitchShifterState& state, double rate, const ExtractFrames& extract,
                             std::span<float> out) {
  if (!extract) {
    return block_impl(
        state, rate, [](float*, int64_t, int64_t) { return int64_t{0}; }, out);
  }
  return block_impl(state, rate, extract, out);
}

PitchBlock pitch_shift_block(PitchShifterState& state, double rate,
                             const platform::DecodedSound& sound, std::span<float> out) {
  return block_impl(
      state, rate,
      [&sound](float* dst, int64_t start, int64_t frames) {
        return sound.extract(dst, start, frames);
      },
      out, sound.samples().data(), sound.frames());
}

}  // namespace jr::audio

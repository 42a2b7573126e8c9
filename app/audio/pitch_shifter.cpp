// The voice generator of joke playback: extraction of a block's source frames into the reused
// scratch buffer, then the interpolation loop, written so that each output frame is independent.
#include "app/audio/pitch_shifter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
// guard (the block arithmetic keeps j + 1 below the frames extracted plus one).
void interpolate(const float* __restrict src, float* __restrict out, int64_t count, double alpha,
                 double rate, int64_t jmax) {
  for (int64_t i = 0; i < count; ++i) {
    const double x = alpha + static_cast<double>(i) * rate;
    int64_t j = static_cast<int64_t>(x);
    const double w = x - static_cast<double>(j);
    j = std::min(j, jmax);
    const float* f = src + 2 * j;
    const double l0 = f[0], r0 = f[1], l1 = f[2], r1 = f[3];
    out[2 * i] = static_cast<float>(l0 + w * (l1 - l0));
    out[2 * i + 1] = static_cast<float>(r0 + w * (r1 - r0));
  }
}

template <class Extract>
PitchBlock block_impl(PitchShifterState& st, double rate, Extract&& extract, std::span<float> out) {
  PitchBlock b;
  if (out.size() < static_cast<size_t>(2 * BLOCK_SIZE)) return b;

  const double R = sane_pitch_rate(rate);
  const double scaled = BLOCK_SIZE * R;
  b.need = static_cast<int64_t>(std::ceil(scaled)) + 2;
  if (!std::isfinite(st._position)) st._position = 0;
  const double alpha = st._position - std::floor(st._position);

  // Two spare frames past `need` so that every clamped read stays inside the buffer.
  const size_t floats = static_cast<size_t>(b.need + 2) * 2;
  if (st._target.size() < floats) st._target.resize(floats);
  float* target = st._target.data();

  b.got = extract(target, extraction_start(st.channel_voice_pitch_pos), b.need);
  b.got = std::clamp<int64_t>(b.got, 0, b.need);
  // Frames past what the sound handed out are silence, not what an earlier block left here.
  std::memset(target + 2 * b.got, 0, static_cast<size_t>(b.need + 2 - b.got) * 2 * sizeof(float));

  b.count = b.got == b.need ? BLOCK_SIZE
                            : std::min<int64_t>(BLOCK_SIZE, static_cast<int64_t>(b.got / R));
  interpolate(target, out.data(), b.count, alpha, R, b.need);
  std::fill(out.begin() + 2 * b.count, out.begin() + 2 * BLOCK_SIZE, 0.0f);

  st._position += scaled;
  st.channel_voice_pitch_pos += static_cast<double>(b.need);
  return b;
}

}  // namespace

PitchBlock pitch_shift_block(PitchShifterState& state, double rate, const ExtractFrames& extract,
                             std::span<float> out) {
  if (!extract) {
    return block_impl(state, rate, [](float*, int64_t, int64_t) { return int64_t{0}; }, out);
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
      out);
}

}  // namespace jr::audio

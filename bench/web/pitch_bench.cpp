// The pitch shifter's time per output frame, the same program built natively and for wasm (run
// under node), so the two can be set side by side: prints "pitch_shift_block R=x: N ns/frame".
//   build/default/bench/web/pitch_bench        node build/web/bench/web/pitch_bench.js
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/audio/pitch_shifter.h"
#include "platform/audio/mp3_decoder.h"

namespace {

// Ten seconds of a stereo voice-like signal (two sines and a little noise).
jr::platform::DecodedSound voice() {
  const int64_t frames = 10 * 44100;
  std::vector<float> s(static_cast<size_t>(frames) * 2);
  uint32_t seed = 1;
  for (int64_t i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double n = (seed >> 8) / 16777216.0 - 0.5;
    s[static_cast<size_t>(2 * i)] =
        static_cast<float>(0.4 * std::sin(static_cast<double>(i) * 0.0627) + 0.05 * n);
    s[static_cast<size_t>(2 * i + 1)] =
        static_cast<float>(0.4 * std::sin(static_cast<double>(i) * 0.0411) + 0.05 * n);
  }
  return jr::platform::DecodedSound(std::move(s), frames / 3);
}

void run(const jr::platform::DecodedSound& sound, const char* kernel) {
  std::vector<float> out(2 * jr::audio::BLOCK_SIZE);
  for (double rate : {1.0, 1.15, 1.3}) {
    jr::audio::PitchShifterState st;
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
      const int blocks = 4000;
      const auto t0 = std::chrono::steady_clock::now();
      double sink = 0;
      for (int b = 0; b < blocks; ++b) {
        const auto r = jr::audio::pitch_shift_block(st, rate, sound, out);
        if (r.got < r.need) st.channel_voice_pitch_pos = 0;  // loop the input
        sink += out[static_cast<size_t>(b % 64)];
      }
      const double ns =
          std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
      best = std::min(best, ns / (static_cast<double>(blocks) * jr::audio::BLOCK_SIZE));
      if (sink == 12345.678) std::printf(" ");  // keeps the work
    }
    std::printf("pitch_shift_block %s R=%.2f: %.2f ns/frame\n", kernel, rate, best);
  }
}

}  // namespace

int main() {
  const auto sound = voice();
#if defined(__EMSCRIPTEN__)
  run(sound, "wasm");
#else
  run(sound, "native (fastest kernel)");
  jr::audio::set_pitch_kernel(jr::audio::PitchKernel::Scalar);
  run(sound, "native (scalar kernel)");
#endif
  return 0;
}

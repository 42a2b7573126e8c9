// Makes a sine-tone MP3 with LAME for the audio tests (no sound files are stored).
#pragma once

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace jr::test {

inline std::vector<uint8_t> make_tone_mp3(double freq, double seconds, int rate = 44100) {
  lame_global_flags* gf = lame_init();
  lame_set_in_samplerate(gf, rate);
  lame_set_out_samplerate(gf, rate);
  lame_set_num_channels(gf, 1);
  lame_set_mode(gf, MONO);
  lame_set_brate(gf, 64);
  lame_init_params(gf);
  int n = static_cast<int>(seconds * rate);
  std::vector<short> pcm(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    pcm[static_cast<size_t>(i)] = static_cast<short>(16000 * std::sin(2 * M_PI * freq * i / rate));
  std::vector<uint8_t> mp3(static_cast<size_t>(1.25 * n + 7200));
  int bytes =
      lame_encode_buffer(gf, pcm.data(), pcm.data(), n, mp3.data(), static_cast<int>(mp3.size()));
  bytes += lame_encode_flush(gf, mp3.data() + bytes, static_cast<int>(mp3.size()) - bytes);
  lame_close(gf);
  mp3.resize(static_cast<size_t>(bytes));
  return mp3;
}

// Power of one frequency in a stretch of the left channel of stereo frames (Goertzel).
inline double power_at(const float* lr, size_t frames, double freq, int rate = 44100) {
  double w = 2 * M_PI * freq / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
  for (size_t i = 0; i < frames; ++i) {
    double s0 = lr[i * 2] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return (s1 * s1 + s2 * s2 - c * s1 * s2) /
         (static_cast<double>(frames) * static_cast<double>(frames));
}

}  // namespace jr::test

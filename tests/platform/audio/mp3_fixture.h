// Test and benchmark fixtures: MP3 files made on the spot with libmp3lame from generated
// samples (a sine, silence), so no sound file is stored in the repository.
#pragma once

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace jr::fixture {

// `pcm` holds `channels` interleaved floats per frame in -1..1. The Info header (length and
// encoder delay, for gapless decoding) is written into the first frame, as the lame tool does,
// unless info_header is false (a file whose length only a read through the frames tells).
inline std::vector<uint8_t> encode_mp3(const std::vector<float>& pcm, int channels, int rate,
                                       int kbps, bool info_header = true) {
  lame_t lame = lame_init();
  if (lame == nullptr) throw std::runtime_error("lame_init failed");
  lame_set_num_channels(lame, channels);
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, kbps);
  lame_set_quality(lame, 5);
  lame_set_bWriteVbrTag(lame, info_header ? 1 : 0);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    throw std::runtime_error("lame_init_params failed");
  }
  const int frames = static_cast<int>(pcm.size()) / channels;
  std::vector<float> left(frames), right(frames);
  for (int i = 0; i < frames; ++i) {
    left[i] = pcm[static_cast<size_t>(i) * channels];
    right[i] = pcm[static_cast<size_t>(i) * channels + (channels - 1)];
  }
  std::vector<uint8_t> out(static_cast<size_t>(1.25 * frames + 7200 + 16384));
  size_t used = 0;
  const int chunk = 8192;
  for (int start = 0; start < frames; start += chunk) {
    const int n = std::min(chunk, frames - start);
    const int w =
        lame_encode_buffer_ieee_float(lame, left.data() + start, right.data() + start, n,
                                      out.data() + used, static_cast<int>(out.size() - used));
    if (w < 0) throw std::runtime_error("lame encode failed");
    used += static_cast<size_t>(w);
  }
  const int w = lame_encode_flush(lame, out.data() + used, static_cast<int>(out.size() - used));
  if (w < 0) throw std::runtime_error("lame flush failed");
  used += static_cast<size_t>(w);
  out.resize(used);
  // The Info frame goes over the placeholder lame left at the start.
  std::vector<uint8_t> tag(4096);
  const size_t tag_size = lame_get_lametag_frame(lame, tag.data(), tag.size());
  if (info_header && tag_size > 0 && tag_size <= out.size())
    std::memcpy(out.data(), tag.data(), tag_size);
  lame_close(lame);
  return out;
}

// `frames` frames of a sine at `hz` with amplitude `amp`, `channels` interleaved channels
// (the right channel of a stereo sine runs at hz_right when that is above 0).
inline std::vector<float> sine(int frames, int channels, int rate, double hz, double amp,
                               double hz_right = 0) {
  std::vector<float> pcm(static_cast<size_t>(frames) * channels);
  const double two_pi = 6.283185307179586;
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double f = (c == 1 && hz_right > 0) ? hz_right : hz;
      pcm[static_cast<size_t>(i) * channels + c] =
          static_cast<float>(amp * std::sin(two_pi * f * i / rate));
    }
  }
  return pcm;
}

}  // namespace jr::fixture

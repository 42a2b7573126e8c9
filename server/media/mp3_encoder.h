// Encodes mono 16-bit PCM to MP3 with LAME: the format of every joke file and of the live stream.
// Output is 44,100 Hz mono; other input rates are resampled by LAME.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jr::server {

struct Mp3Options {
  int input_rate = 44100;
  int kbps = 64;        // constant bit rate
  bool vbr_tag = true;  // a Xing/LAME header frame; off for the endless stream
};

// nullopt when LAME refuses the settings or fails.
std::optional<std::string> encode_mp3(const std::vector<int16_t>& pcm, const Mp3Options& options);

}  // namespace jr::server

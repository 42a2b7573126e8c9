// The live radio: a generated music loop encoded once as constant-bit-rate MP3, cut into its
// frames so that a listener joining at any chunk starts on a frame (radio_player.h plays it out).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jr::server {

struct RadioLoop {
  std::string mp3;  // whole frames, no tag frame, so copies can follow each other
  int kbps = 64;
};

// Built at server start; a few seconds of an original tune.
RadioLoop make_radio_loop();

// Bytes a listener should have received after elapsed_ms: the burst plus the bit rate's share.
inline uint64_t radio_bytes_due(uint64_t elapsed_ms, int kbps, uint64_t burst_ms) {
  return (elapsed_ms + burst_ms) * static_cast<uint64_t>(kbps) / 8;
}

// Byte sizes of the MPEG-1/2 layer III frames that make up the data, in order; empty when the
// data is not such frames from start to end.
std::vector<size_t> mp3_frame_sizes(std::string_view mp3);

// One piece in chunked transfer coding: "<hex size>\r\n<data>\r\n".
std::string http_chunk(std::string_view data);

}  // namespace jr::server

// The live radio: a generated music loop encoded once as constant-bit-rate MP3, played out
// endlessly to each listener at its bit rate (with a short burst to fill the player's buffer).
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace jr::server

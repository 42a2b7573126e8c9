// Fills editions with sample jokes: tellers as local Graph users, spoken audio encoded to MP3,
// votes, listens and dates spread over the past year. Deterministic for a given seed.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "server/media/media_store.h"
#include "server/storage/storage.h"

namespace jr::server {

struct SeedOptions {
  int per_edition = 3;
  std::vector<std::string> editions;  // edition codes; empty: all eight
  int tellers = 0;                    // tellers per edition; 0: one per joke up to six
  bool use_espeak = true;             // false: generated tones (fast, for benchmarks)
  uint32_t seed = 7;
};

struct SeedReport {
  int jokes = 0;
  int tellers = 0;
  bool spoken = false;  // true when espeak-ng voiced the jokes
};

// Throws std::runtime_error for an unknown edition code or a failed encode or write.
SeedReport seed_editions(Storage& storage, MediaStore& media, const SeedOptions& options);

}  // namespace jr::server

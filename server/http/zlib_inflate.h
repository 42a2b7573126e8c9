// Inflates one zlib stream (RFC 1950) with a cap on the inflated size, so a small hostile body
// cannot make the server allocate without bound.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace jr::server {

enum class InflateStatus { ok, not_zlib, corrupt, truncated, too_large, trailing_data };

struct InflateResult {
  InflateStatus status = InflateStatus::ok;
  std::string data;
};

InflateResult inflate_capped(std::string_view compressed, size_t cap);

// A little over the WAV of a three-minute take (44 + 180 s x 88,200 B/s = 15,876,044 bytes).
inline constexpr size_t kInflateCap = 15'900'000;

}  // namespace jr::server

// Where per-key limit counts live when every server must see the same ones: the store all
// servers share (so N servers count as one, and a restart forgets nothing). Windows are aligned
// (a window starts at a multiple of its length), so every process agrees on the current one.
#pragma once

#include <cstdint>
#include <string>

namespace jr::server {

class LimitCounts {
 public:
  virtual ~LimitCounts() = default;
  // Counts one event of key in the window starting at window_start when fewer than limit are
  // counted there already; true when it was counted. Atomic across every server.
  virtual bool count_if_under(const std::string& key, int64_t window_start, int64_t limit) = 0;
  // The events counted so far for key in that window.
  virtual int64_t counted(const std::string& key, int64_t window_start) = 0;
  // Adds amount (bytes, say) to key's count in that window, whatever it is; the new count.
  // Atomic across every server.
  virtual int64_t add_to_count(const std::string& key, int64_t window_start, int64_t amount) = 0;
};

}  // namespace jr::server

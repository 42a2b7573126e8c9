// Counts events per key (an installation, an address) in fixed windows: past the limit within a
// window the key is refused until the next window. In memory, per server process, unless told to
// keep its counts in a store every server shares (limit_counts.h); thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/storage/limit_counts.h"

namespace jr::server {

class RateLimiter {
 public:
  // limit events per window_s seconds; at most max_keys keys are tracked at once.
  RateLimiter(int64_t limit, int64_t window_s, size_t max_keys = 200000);

  // Counts one event for key at now (Unix seconds) and says whether it was within the limit.
  // A refused event is not counted.
  bool allow(const std::string& key, int64_t now);
  // Whether the key is still under its limit, without counting anything.
  bool under_limit(const std::string& key, int64_t now);
  // The same from memory alone: nullopt when it would have to read the store first.
  std::optional<bool> under_limit_at_once(const std::string& key, int64_t now);
  // From now on the counts live in the shared store, under "name/key", in aligned windows.
  // under_limit() then reads a key's count from the store at most once a second (the count
  // itself, in allow(), is always exact).
  void keep_counts_in(LimitCounts& store, std::string name);

 private:
  struct Window {
    int64_t start = 0;
    int64_t count = 0;
    int64_t read_at = -1;  // with a store: when the count was last read from it
  };
  Window& window(const std::string& key, int64_t now);

  int64_t limit_, window_s_;
  size_t max_keys_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
  LimitCounts* store_ = nullptr;
  std::string name_;
};

}  // namespace jr::server

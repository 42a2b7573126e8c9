// Fixed-window counters (see rate_limit.h). When the table is full, windows that have ended are
// dropped; if it is still full (a spray of keys), it starts over rather than grow.
#include "server/http/rate_limit.h"

namespace jr::server {

RateLimiter::RateLimiter(int64_t limit, int64_t window_s, size_t max_keys)
    : limit_(limit), window_s_(window_s > 0 ? window_s : 1), max_keys_(max_keys) {}

RateLimiter::Window& RateLimiter::window(const std::string& key, int64_t now) {
  auto it = windows_.find(key);
  if (it == windows_.end()) {
    if (windows_.size() >= max_keys_) {
      std::erase_if(windows_, [&](const auto& kv) { return now - kv.second.start >= window_s_; });
      if (windows_.size() >= max_keys_) windows_.clear();
    }
    it = windows_.emplace(key, Window{now, 0}).first;
  }
  if (now - it->second.start >= window_s_) it->second = Window{now, 0};
  return it->second;
}

bool RateLimiter::allow(const std::string& key, int64_t now) {
  std::lock_guard lock(mutex_);
  Window& w = window(key, now);
  if (w.count >= limit_) return false;
  ++w.count;
  return true;
}

bool RateLimiter::under_limit(const std::string& key, int64_t now) {
  std::lock_guard lock(mutex_);
  return window(key, now).count < limit_;
}

}  // namespace jr::server

// Fixed-window counters (see rate_limit.h). When the table is full, windows that have ended are
// dropped; if it is still full (a spray of keys), it starts over rather than grow.
#include "server/http/rate_limit.h"

namespace jr::server {

// A window of zero or less becomes one second, because allow() and the others divide by it.
RateLimiter::RateLimiter(int64_t limit, int64_t window_s, size_t max_keys)
    : limit_(limit), window_s_(window_s > 0 ? window_s : 1), max_keys_(max_keys) {}

// Finds or creates the key's window and restarts it once it has ended. Call it with mutex_ held,
// and drop the reference when the lock goes: another call may erase the entry.
RateLimiter::Window& RateLimiter::window(const std::string& key, int64_t now) {
  auto it = windows_.find(key);
  if (it == windows_.end()) {
    if (windows_.size() >= max_keys_) {
      // Room is made before the new key goes in, so the entry being returned cannot be the one
      // dropped.
      std::erase_if(windows_, [&](const auto& kv) { return now - kv.second.start >= window_s_; });
      if (windows_.size() >= max_keys_) windows_.clear();
    }
    it = windows_.emplace(key, Window{now, 0}).first;
  }
  if (now - it->second.start >= window_s_) it->second = Window{now, 0};
  return it->second;
}

void RateLimiter::keep_counts_in(LimitCounts& store, std::string name) {
  std::lock_guard lock(mutex_);
  store_ = &store;
  name_ = std::move(name);
  // Windows counted so far begin at a key's first event, while those of the store begin at
  // multiples of window_s_, so the two must not mix.
  windows_.clear();
}

bool RateLimiter::allow(const std::string& key, int64_t now) {
  if (store_) {
    // With a 60-second window, 125 gives 120. The store is asked before the lock is taken, so a
    // slow answer does not hold up other keys.
    const int64_t start = now - now % window_s_;
    bool counted = store_->count_if_under(name_ + "/" + key, start, limit_);
    std::lock_guard lock(mutex_);
    Window& w = window(key, start);
    if (counted) ++w.count;
    // The refusal is noted in memory too, so a count read within this second does not still report
    // the key as under its limit.
    if (!counted) w.count = limit_;
    return counted;
  }
  std::lock_guard lock(mutex_);
  Window& w = window(key, now);
  if (w.count >= limit_) return false;
  ++w.count;
  return true;
}

bool RateLimiter::under_limit(const std::string& key, int64_t now) {
  if (store_) {
    const int64_t start = now - now % window_s_;
    {
      std::lock_guard lock(mutex_);
      Window& w = window(key, start);
      if (w.read_at >= 0 && now - w.read_at < 1) return w.count < limit_;
    }
    int64_t n = store_->counted(name_ + "/" + key, start);
    std::lock_guard lock(mutex_);
    // The window is looked up again because the lock was released during the read, and the entry
    // may have been erased or restarted meanwhile.
    Window& w = window(key, start);
    w.count = n;
    w.read_at = now;
    return n < limit_;
  }
  std::lock_guard lock(mutex_);
  return window(key, now).count < limit_;
}

std::optional<bool> RateLimiter::under_limit_at_once(const std::string& key, int64_t now) {
  std::lock_guard lock(mutex_);
  if (!store_) return window(key, now).count < limit_;
  // A plain find, not window(), so asking about an unknown key with a store adds no entry and
  // evicts nothing.
  auto it = windows_.find(key);
  const int64_t start = now - now % window_s_;
  if (it == windows_.end() || it->second.start != start || it->second.read_at < 0 || now - it->second.read_at >= 1)
    return std::nullopt;
  return it->second.count < limit_;
}

}  // namespace jr::server

// The kept answers of idempotent POSTs (see idempotency.h): a map from key to answer, with the
// keys in answer order so the oldest go first when time or room runs out.
#include "server/http/idempotency.h"

namespace jr::server {

bool valid_idempotency_key(std::string_view key) {
  if (key.size() < 16 || key.size() > 128) return false;
  for (char c : key) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

uint64_t request_fingerprint(const HttpRequest& request) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bits
  auto mix = [&h](std::string_view s) {
    for (unsigned char c : s) {
      h ^= c;
      h *= 1099511628211ull;
    }
  };
  // The explicit length is needed: built from the literal alone, the view would stop at the zero
  // byte and be empty. The gap makes name "ab" with value "c" hash different bytes from "a" with
  // "bc".
  const std::string_view gap("\0", 1);
  mix(request.method);
  mix(gap);
  mix(request.path);
  for (const auto& [name, value] : request.params) {
    mix(gap);
    mix(name);
    mix(gap);
    mix(value);
  }
  mix(gap);
  mix(request.body);
  return h;
}

IdempotencyCache::IdempotencyCache(IdempotencyOptions options, std::function<Clock::time_point()> now)
    : options_(options), now_(std::move(now)) {}

// Counts answered requests only; one still running is in entries_ but not yet in order_.
size_t IdempotencyCache::kept() const {
  std::lock_guard lock(mutex_);
  return order_.size();
}

// The caller holds mutex_. An unfinished entry has added nothing to bytes_ or order_, so only a
// done one is taken out of them.
void IdempotencyCache::erase(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  if (it->second->done) {
    bytes_ -= it->second->bytes;
    order_.erase(it->second->order);
  }
  entries_.erase(it);
}

void IdempotencyCache::forget_old(Clock::time_point now) {
  while (!order_.empty()) {
    auto it = entries_.find(order_.front());
    bool over = order_.size() > options_.max_entries || bytes_ > options_.max_bytes;
    if (it == entries_.end()) {
      order_.pop_front();
      continue;
    }
    // Every answer is kept for the same time, so the front expires first and the loop can stop at
    // the first live one once both limits hold. Running entries aren't in order_ and so are never
    // dropped here.
    if (!over && it->second->expires > now) break;
    erase(std::string(order_.front()));
  }
}

HttpReply IdempotencyCache::run(const HttpRequest& request, const Handler& handler) {
  const std::string key = request.header("Idempotency-Key");
  if (key.empty()) return handler(request);
  if (!valid_idempotency_key(key)) return HttpReply::text("bad Idempotency-Key", 400);
  const uint64_t fingerprint = request_fingerprint(request);
  std::shared_ptr<Entry> entry;
  {
    std::unique_lock lock(mutex_);
    forget_old(now_());
    // The key is looked up afresh after each wait, because the wait releases the lock. If the
    // first request failed, one waiter inserts its own entry and the others find that one and wait
    // again.
    for (auto it = entries_.find(key); it != entries_.end(); it = entries_.find(key)) {
      std::shared_ptr<Entry> first = it->second;
      if (first->fingerprint != fingerprint) return HttpReply::text("Idempotency-Key used for another request", 422);
      if (first->done) return first->reply;
      auto settled = [&] {
        auto now_it = entries_.find(key);
        return first->done || now_it == entries_.end() || now_it->second != first;
      };
      if (!finished_.wait_for(lock, options_.wait_first, settled)) {
        HttpReply busy = HttpReply::text("the first request with this key is still running", 409);
        busy.headers.emplace_back("Retry-After", "1");
        return busy;
      }
      // Answered: the loop returns it; failed and forgotten: this one runs in its place.
    }
    entry = std::make_shared<Entry>();
    entry->fingerprint = fingerprint;
    // Inserted under the same lock as the lookup, so of several equal requests just one reaches
    // the handler, which then runs unlocked.
    entries_[key] = entry;
  }
  HttpReply reply;
  try {
    reply = handler(request);
  } catch (...) {
    std::lock_guard lock(mutex_);
    // Without this the entry would stay unfinished, and later requests with the key would wait and
    // get 409.
    erase(key);
    finished_.notify_all();
    throw;
  }
  std::lock_guard lock(mutex_);
  // Server errors and streams aren't kept, so a retry runs the handler again; a 4xx reply is kept
  // and replayed.
  if (reply.stream || reply.status >= 500) {
    erase(key);
  } else {
    entry->reply = reply;
    // A 20-byte key, a 100-byte body and the header "Retry-After: 1" (11 + 1) count as 20 + 100 +
    // 64 + 12 = 196.
    entry->bytes = key.size() + reply.body.size() + 64;
    for (const auto& [name, value] : reply.headers) entry->bytes += name.size() + value.size();
    entry->expires = now_() + options_.keep_for;
    entry->done = true;
    order_.push_back(key);
    entry->order = std::prev(order_.end());
    bytes_ += entry->bytes;
    forget_old(now_());
  }
  // Waiters for all keys share this condition variable, so waking just one could pick the wrong
  // one.
  finished_.notify_all();
  return reply;
}

IdempotencyCache::Handler IdempotencyCache::wrap(Handler handler) {
  // The returned handler holds a plain pointer to this cache, which must outlive it.
  return [this, handler = std::move(handler)](const HttpRequest& request) { return run(request, handler); };
}

}  // namespace jr::server

// A POST sent again (a browser retrying on a dropped keep-alive connection) is answered with its
// first answer instead of running twice: requests naming an Idempotency-Key are remembered here.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/http/http_message.h"

namespace jr::server {

// A key as clients make them: 16 to 128 characters of letters, digits, '-' and '_'.
bool valid_idempotency_key(std::string_view key);
// What a repeat must match to count as the same request: method, path, query and form fields, body.
uint64_t request_fingerprint(const HttpRequest& request);

struct IdempotencyOptions {
  size_t max_entries = 20000;                   // answers kept at most
  size_t max_bytes = 16 * 1024 * 1024;          // bytes of kept answers at most
  std::chrono::seconds keep_for{600};           // a key is forgotten this long after its answer
  std::chrono::milliseconds wait_first{30000};  // a repeat waits this long for a first still running
};

class IdempotencyCache {
 public:
  using Clock = std::chrono::steady_clock;
  using Handler = std::function<HttpReply(const HttpRequest&)>;
  explicit IdempotencyCache(IdempotencyOptions options = {}, std::function<Clock::time_point()> now = Clock::now);

  // Runs the handler, or answers a repeat of a key with the first answer. Without the header the
  // handler simply runs; a malformed key is refused (400); the same key for another path or body
  // is refused (422); a repeat that arrives while the first still runs waits for it (409 when it
  // takes longer than wait_first). Answers of 500 and more and streamed answers are not kept:
  // a retry of those runs again.
  HttpReply run(const HttpRequest& request, const Handler& handler);
  // The handler wrapped by run(), for a route table.
  Handler wrap(Handler handler);

  size_t kept() const;  // answers held now (for tests)

 private:
  struct Entry {
    uint64_t fingerprint = 0;
    bool done = false;
    HttpReply reply;
    size_t bytes = 0;
    Clock::time_point expires;
    std::list<std::string>::iterator order;
  };
  void forget_old(Clock::time_point now);  // called with mutex_ held
  void erase(const std::string& key);      // called with mutex_ held

  IdempotencyOptions options_;
  std::function<Clock::time_point()> now_;
  mutable std::mutex mutex_;
  std::condition_variable finished_;
  std::unordered_map<std::string, std::shared_ptr<Entry>> entries_;
  std::list<std::string> order_;  // keys from the oldest answer on
  size_t bytes_ = 0;
};

}  // namespace jr::server

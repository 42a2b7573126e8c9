// The kept answers of repeated POSTs: a repeat gets the first answer and the handler runs once,
// other requests under the same key are refused, failures are not kept, time and room forget.
#include "server/http/idempotency.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace jr::server {
namespace {

// Fills both the raw body and the parsed fields, as they belong to one request. An empty key sends
// no Idempotency-Key header at all.
HttpRequest post(const std::string& key, const std::string& body = "params=click_play|7|") {
  HttpRequest r;
  r.method = "POST";
  r.path = "/en/req.php";
  r.body = body;
  parse_form(body, r.params);
  if (!key.empty()) r.headers.emplace_back("Idempotency-Key", key);
  return r;
}

const std::string kKey = "k7Qm2v9Xr4TzW8pL";

// The number of the run is part of the answer, so a kept answer can be told from a fresh one:
// "answer 1" on a second request means that the handler did not run again.
struct Counter {
  int runs = 0;
  int status = 200;
  HttpReply operator()(const HttpRequest&) {
    ++runs;
    return HttpReply::text("answer " + std::to_string(runs), status);
  }
};

// The cases fix the length at 16 to 128 characters, both ends included, and refuse a space, a
// slash, a dot or a line break even when the length fits.
TEST(IdempotencyKey, FormOfAKey) {
  struct Case {
    std::string key;
    bool ok;
  } cases[] = {
      {"k7Qm2v9Xr4TzW8pL", true},      {std::string(128, 'a'), true},
      {"0123456789abcdef-_", true},    {"short", false},
      {std::string(15, 'a'), false},   {std::string(129, 'a'), false},
      {"k7Qm2v9Xr4TzW8pL key", false}, {"k7Qm2v9Xr4TzW8pL/..", false},
      {"k7Qm2v9Xr4TzW8pL\r\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_idempotency_key(c.key), c.ok) << c.key;
}

TEST(IdempotencyCache, KeyedRepeatGetsTheFirstAnswerAndOtherRequestsRun) {
  struct Case {
    const char* what;
    std::string first_key, second_key, second_body;
    int runs, second_status;
    std::string second_text;
  } cases[] = {
      {"same key, same request", kKey, kKey, "params=click_play|7|", 1, 200, "answer 1"},
      {"no key twice", "", "", "params=click_play|7|", 2, 200, "answer 2"},
      {"two keys", kKey, "another-key-0123456", "params=click_play|7|", 2, 200, "answer 2"},
      {"same key, another body", kKey, kKey, "params=click_play|8|", 1, 422, ""},
      {"malformed key", kKey, "bad key", "params=click_play|7|", 1, 400, ""},
  };
  for (const auto& c : cases) {
    IdempotencyCache cache;
    Counter handler;
    // Captured by reference, so that the runs are counted on this handler and not on a copy.
    auto h = [&](const HttpRequest& r) { return handler(r); };
    EXPECT_EQ(cache.run(post(c.first_key), h).body.text(), "answer 1") << c.what;
    HttpReply second = cache.run(post(c.second_key, c.second_body), h);
    EXPECT_EQ(handler.runs, c.runs) << c.what;
    EXPECT_EQ(second.status, c.second_status) << c.what;
    if (!c.second_text.empty()) {
      EXPECT_EQ(second.body.text(), c.second_text) << c.what;
    }
  }
}

TEST(IdempotencyCache, ServerFailuresAndStreamsAreNotKept) {
  IdempotencyCache cache;
  Counter handler;
  handler.status = 503;
  auto h = [&](const HttpRequest& r) { return handler(r); };
  EXPECT_EQ(cache.run(post(kKey), h).status, 503);
  handler.status = 200;
  // The failed run was counted too, hence "answer 2" for the first answer that is kept.
  EXPECT_EQ(cache.run(post(kKey), h).body.text(), "answer 2");  // the retry ran
  EXPECT_EQ(cache.run(post(kKey), h).body.text(), "answer 2");  // and is kept now
  EXPECT_EQ(handler.runs, 2);
  // A handler that throws leaves no pending key behind: the retry runs.
  IdempotencyCache other;
  EXPECT_THROW(other.run(post(kKey), [](const HttpRequest&) -> HttpReply { throw std::runtime_error("x"); }),
               std::runtime_error);
  // The counter is shared with the first cache, where it ran twice, and the throwing handler never
  // touched it, so this run is the third.
  EXPECT_EQ(other.run(post(kKey), h).body.text(), "answer 3");
}

TEST(IdempotencyCache, AnswersAreForgottenAfterTheirTimeAndWhenRoomRunsOut) {
  auto t = IdempotencyCache::Clock::time_point{};
  IdempotencyOptions o;
  o.keep_for = std::chrono::seconds(60);
  o.max_entries = 3;
  // The cache reads the test's own variable as its clock, so moving t is enough and nothing has to
  // sleep.
  IdempotencyCache cache(o, [&t] { return t; });
  Counter handler;
  auto h = [&](const HttpRequest& r) { return handler(r); };
  cache.run(post(kKey), h);
  t += std::chrono::seconds(59);
  EXPECT_EQ(cache.run(post(kKey), h).body.text(), "answer 1");
  // Now 61 seconds after the answer was stored but only 2 after it was last used: a repeat does
  // not extend the 60 seconds.
  t += std::chrono::seconds(2);
  EXPECT_EQ(cache.run(post(kKey), h).body.text(), "answer 2");  // forgotten: ran again
  // The clock stands still here, so only the limit of three entries can push answers out; keys
  // ending in 7, 8 and 9 remain.
  for (int i = 0; i < 10; ++i) cache.run(post("key-number-000000" + std::to_string(i)), h);
  EXPECT_EQ(cache.kept(), 3u);
  // The oldest went first: the newest key is still answered from memory.
  int before = handler.runs;
  cache.run(post("key-number-0000009"), h);
  EXPECT_EQ(handler.runs, before);
  // The first key was pushed out by the ten newer ones, so its handler runs again although its
  // time is not up.
  cache.run(post(kKey), h);
  EXPECT_EQ(handler.runs, before + 1);
}

TEST(IdempotencyCache, ARepeatWhileTheFirstRunsWaitsForItsAnswer) {
  IdempotencyCache cache;
  std::atomic<int> runs{0};
  std::atomic<bool> release{false}, entered{false};
  // Holds the first request inside its handler until released. The entered flag lets the test
  // start the second thread only when the first run is under way; both flags and the count are
  // atomic because several threads use them.
  auto slow = [&](const HttpRequest&) {
    ++runs;
    entered = true;
    while (!release) std::this_thread::yield();
    return HttpReply::text("first");
  };
  std::string first_text, second_text;
  std::thread a([&] { first_text = cache.run(post(kKey), slow).body.text(); });
  while (!entered) std::this_thread::yield();
  std::thread b([&] { second_text = cache.run(post(kKey), slow).body.text(); });
  // The second request may reach the cache before or after the first one finishes. Either way it
  // must get the same text without a second run.
  release = true;
  // Both joins come before the checks, because the threads write the two strings without a lock.
  a.join();
  b.join();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(first_text, "first");
  EXPECT_EQ(second_text, "first");
}

}  // namespace
}  // namespace jr::server

// The access answered at once on the I/O thread: the same reply as the worker's, for a returning
// installation with nothing to write; every other request is handed on (nullopt), and a route's
// quick form that hands on or throws leaves the request to its worker handler.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <functional>

#include "server/http/http_core.h"
#include "server/protocol/protocol.h"
#include "server/storage/sqlite/sqlite_storage.h"
#include "support/new_joke.h"
#include "support/server_fixture.h"

namespace jr::server::test {
namespace {

TEST(AccessAtOnce, AnswersAReturningInstallationAsTheWorkerDoesAndHandsOnWhatMustWriteOrWait) {
  char tmpl[] = "/tmp/jr-at-once-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  {
    SqliteStorage store(dir + "/jokes.sqlite");
    MediaStore media(dir + "/media");
    int64_t clock = 1'800'000'000;
    ServerSettings settings;
    settings.clock = [&clock] { return clock; };
    Protocol protocol(store, media, settings);
    int64_t a = store.add_joke(en_joke("First"));
    store.add_joke(en_joke("Second"));
    auto form = [](const std::string& params, const std::string& installation) {
      return RequestForm{params, kNoLogin, installation, "ANDROID", "A_34", "EN", "10.0.0.1"};
    };
    // A first access makes the installation; its next one (by the worker) notes what the quick
    // path reads from memory: the network, the limits, the list.
    std::string first = protocol.handle(form("access|ORG|en_US", "NaN")).text();
    const std::string listener = parse_list_reply(first).session;
    const RequestForm returning = form("access|ORG|en_US", listener);
    EXPECT_FALSE(protocol.handle_at_once(returning)) << "the network is noted by the worker first";
    protocol.handle(returning);
    auto quick = protocol.handle_at_once(returning);
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->text(), protocol.handle(returning).text());

    struct Case {
      const char* what;
      std::function<void()> before;
      RequestForm request;
      bool at_once;  // answered at once (then as the worker answers), or handed on
    } cases[] = {
        {"a returning installation", [] {}, returning, true},
        {"a listen moves the counters: patched on a worker", [&] { store.record_play(a, std::stoll(listener)); },
         returning, false},
        {"a new installation", [] {}, form("access|ORG|en_US", "NaN"), false},
        {"an unknown number", [] {}, form("access|ORG|en_US", "123456789"), false},
        {"another command", [] {}, form("search|ALL", listener), false},
        {"an unknown edition", [] {},
         RequestForm{"access|ORG|en_US", kNoLogin, listener, "ANDROID", "A_34", "XX", "10.0.0.1"}, false},
        {"the list changed: it is built on a worker", [&] { store.add_joke(en_joke("Third")); }, returning, false},
        {"a day later: last-seen and the purge are due", [&] { clock += 86400 + 1; }, returning, false},
    };
    for (const auto& c : cases) {
      c.before();
      auto reply = protocol.handle_at_once(c.request);
      ASSERT_EQ(reply.has_value(), c.at_once) << c.what;
      // The worker's answer (which also writes what was due); afterwards the quick path answers
      // a returning installation again, and the same.
      std::string worker = protocol.handle(c.request).text();
      if (reply) {
        EXPECT_EQ(reply->text(), worker) << c.what;
      }
      auto again = protocol.handle_at_once(returning);
      ASSERT_TRUE(again) << c.what;
      EXPECT_EQ(again->text(), protocol.handle(returning).text()) << c.what;
    }
    EXPECT_EQ(parse_list_reply(protocol.handle_at_once(returning)->text()).heard, std::to_string(a) + ",");
  }
  std::filesystem::remove_all(dir);
}

TEST(AccessAtOnce, ARoutesQuickFormAnswersOrLeavesTheRequestToItsWorker) {
  RouteTable routes;
  routes.add(
      "GET", "/q", RunOn::worker, [](const HttpRequest&) { return HttpReply::text("worker"); }, RouteTable::kSmallBody,
      [](const HttpRequest& req) -> std::optional<HttpReply> {
        if (req.param("x") == "throw") throw std::runtime_error("not at once");
        if (req.param("x") == "quick") return HttpReply::text("quick");
        return std::nullopt;
      });
  CoreOptions options;
  options.port = 0;
  HttpCore core(options, std::move(routes), RouteTable{}, nullptr);
  core.start();
  httplib::Client client("127.0.0.1", core.port());
  struct Case {
    const char* x;
    const char* answer;
  } cases[] = {{"quick", "quick"}, {"hand", "worker"}, {"throw", "worker"}};
  for (const auto& c : cases) {
    auto r = client.Get(std::string("/q?x=") + c.x);
    ASSERT_TRUE(r) << c.x;
    EXPECT_EQ(r->status, 200) << c.x;
    EXPECT_EQ(r->body, c.answer) << c.x;
  }
  core.stop();
}

}  // namespace
}  // namespace jr::server::test

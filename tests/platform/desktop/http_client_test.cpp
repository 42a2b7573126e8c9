// The libcurl client against a loopback server: requests arrive byte-exact, failures and
// time-outs are reported as failures, cancelled requests stay silent, progress is counted.
#include "platform/desktop/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "loopback_server.h"

namespace jr::platform::desktop {
namespace {

// What the server's handlers saw of the requests. They run on the server's threads while the test
// reads on its own, so both sides take `m`. Tests lock it only after pumping: held during the
// pump, it would block the handler whose reply the test waits for.
struct Seen {
  std::mutex m;
  std::string body, content_type, query_cmd, method, authorization, accept_encoding;
  std::vector<int> ports;  // the client port of each upload, one per connection
  int posts = 0;
};

// A joke list's worth of text, as the access reply carries.
std::string long_list() {
  // The 400 in the head matches the number of records appended below. For i = 2 the loop adds
  // "|3.12|A title|Ana Pop|1"; so much repetition compresses well.
  std::string s = "access|7|400";
  for (int i = 0; i < 400; ++i)
    s += "|" + std::to_string(i + 1) + ".1" + std::to_string(i) + "|A title|Ana Pop|1";
  return s;
}

// The record of one request's end. `done` is set on success and on failure alike, so a wait on it
// ends either way and the tests check `failed` separately.
struct Outcome {
  bool done = false, failed = false;
  HttpResponse response;
  std::string error;
  std::vector<std::pair<uint64_t, uint64_t>> progress;
};

// The handlers keep a reference to `o`, so the Outcome must outlive the request or its
// cancellation.
HttpHandlers handlers_for(Outcome& o) {
  HttpHandlers h;
  h.on_complete = [&o](const HttpResponse& r) {
    o.done = true;
    o.response = r;
  };
  h.on_failure = [&o](const std::string& e) {
    o.done = true;
    o.failed = true;
    o.error = e;
  };
  h.on_progress = [&o](uint64_t a, uint64_t b) { o.progress.emplace_back(a, b); };
  return h;
}

// Handlers run from perform(), so nothing finishes unless the test keeps calling it. The 2000
// rounds are a bound: a request that never ends leaves done() false and the caller's expectation
// fails instead of the test hanging.
void pump_until(DesktopHttpClient& client, const std::function<bool()>& done) {
  for (int i = 0; i < 2000 && !done(); ++i) {
    client.perform();
    client.wait(5);
  }
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.http.Post("/req.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> l(seen.m);
      seen.body = req.body;
      seen.content_type = req.get_header_value("Content-Type");
      seen.query_cmd = req.get_param_value("cmd");
      ++seen.posts;
      res.set_content("access|1|2", "text/plain");
    });
    // The redirect points at /req.php, which counts its posts, so a client that followed it with a
    // POST would show up in seen.posts.
    server.http.Post("/moved", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/req.php");
    });
    server.http.Post("/upload", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> l(seen.m);
      seen.ports.push_back(req.remote_port);
      seen.authorization = req.get_header_value("Authorization");
      res.set_content("ok", "text/plain");
    });
    server.http.Post("/list.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> l(seen.m);
      seen.accept_encoding = req.get_header_value("Accept-Encoding");
      res.set_content(long_list(), "text/plain");  // the test server gzips text when asked to
    });
    server.http.Get("/big.bin", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(1 << 20, 'x'), "application/octet-stream");
    });
    // The 700 ms delay is well above the 150 ms idle limit of the time-out test, and keeps a
    // request in flight long enough to be cancelled.
    server.http.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      res.set_content("late", "text/plain");
    });
    server.start();
  }
  test::LoopbackServer server;
  Seen seen;
  DesktopHttpClient client;
};

TEST_F(HttpClientTest, FormPostArrivesByteExact) {
  HttpRequest req;
  req.method = HttpMethod::PostForm;
  req.url = server.url("/req.php");
  req.form = {{"params", "access|RO"}, {"fb_response", "0|0|0"}, {"title", "ă b&c=d*(x)"}};
  Outcome o;
  client.send(req, handlers_for(o));
  EXPECT_FALSE(o.done);  // never from inside send
  pump_until(client, [&] { return o.done; });
  ASSERT_TRUE(o.done && !o.failed) << o.error;
  EXPECT_EQ(o.response.status, 200);
  EXPECT_EQ(o.response.text(), "access|1|2");
  std::lock_guard<std::mutex> l(seen.m);
  // Fields keep the order they were given in. In the title, ă becomes its two UTF-8 bytes %C4%83,
  // a space becomes +, & and = become %26 and %3D so they cannot split the form, and * stays as it
  // is while the brackets are escaped.
  EXPECT_EQ(seen.body, "params=access%7CRO&fb_response=0%7C0%7C0&title=%C4%83+b%26c%3Dd*%28x%29");
  EXPECT_EQ(seen.content_type, "application/x-www-form-urlencoded");
}

TEST_F(HttpClientTest, RepliesComeCompressedWhenTheServerCanAndArriveAsTheSameText) {
  HttpRequest req;
  req.method = HttpMethod::PostForm;
  req.url = server.url("/list.php");
  req.form = {{"params", "access|ORG|en_US"}};
  Outcome o;
  client.send(req, handlers_for(o));
  pump_until(client, [&] { return o.done; });
  ASSERT_TRUE(o.done && !o.failed) << o.error;
  // Equal text shows that the client unpacks the reply before handing it over; the header check
  // below shows that it offered gzip at all.
  EXPECT_EQ(o.response.text(), long_list());
  std::lock_guard<std::mutex> l(seen.m);
  EXPECT_NE(seen.accept_encoding.find("gzip"), std::string::npos) << seen.accept_encoding;
}

TEST_F(HttpClientTest, BinaryPostArrivesByteExactWithItsContentType) {
  HttpRequest req;
  req.method = HttpMethod::PostBinary;
  req.url = server.url("/req.php?cmd=trimite%7CRO");
  req.content_type = "application/octet-stream";
  // As 7 is odd, each run of 256 bytes holds every byte value once: i = 36 gives 252, i = 37 gives
  // 259 & 0xFF = 3. A body cut at the first NUL would be empty, since i = 0 gives 0.
  for (int i = 0; i < 70000; ++i)
    req.body.push_back(static_cast<uint8_t>((i * 7) & 0xFF));  // NULs too
  req.idle_timeout_ms = 5000;
  Outcome o;
  client.send(req, handlers_for(o));
  pump_until(client, [&] { return o.done; });
  ASSERT_TRUE(o.done && !o.failed) << o.error;
  std::lock_guard<std::mutex> l(seen.m);
  // The sizes must be asserted first, because std::equal reads as many bytes from seen.body as
  // req.body has.
  ASSERT_EQ(seen.body.size(), req.body.size());
  EXPECT_TRUE(std::equal(req.body.begin(), req.body.end(),
                         reinterpret_cast<const uint8_t*>(seen.body.data())));
  EXPECT_EQ(seen.content_type, "application/octet-stream");
  EXPECT_EQ(seen.query_cmd, "trimite|RO");
}

TEST_F(HttpClientTest, GetReportsProgressUpToTheTotal) {
  HttpRequest req;
  req.url = server.url("/big.bin");
  Outcome o;
  client.send(req, handlers_for(o));
  pump_until(client, [&] { return o.done; });
  ASSERT_TRUE(o.done && !o.failed) << o.error;
  EXPECT_EQ(o.response.body.size(), 1u << 20);
  ASSERT_FALSE(o.progress.empty());
  for (size_t i = 1; i < o.progress.size(); ++i)
    EXPECT_GE(o.progress[i].first, o.progress[i - 1].first);
  // The second number of a report is the total. Only the last report is held to it, so earlier
  // ones may come before the size is known.
  EXPECT_EQ(o.progress.back().second, 1u << 20);
}

TEST_F(HttpClientTest, TransportErrorsAndErrorStatusesAreFailures) {
  struct Case {
    std::string url;
  };
  // A port nobody listens on: bind one, close it, use it.
  int dead_port = test::dead_port();
  // Three ways to fail: a path with no route, answered with an error status; a refused connection;
  // and a scheme the client cannot use. Each must reach on_failure with a text.
  const Case cases[] = {{server.url("/no/such/page")},
                        {"http://127.0.0.1:" + std::to_string(dead_port) + "/req.php"},
                        {"notascheme://x"}};
  for (const auto& c : cases) {
    Outcome o;
    client.send(HttpRequest{HttpMethod::Get, c.url, {}, {}, {}, 0, false, {}}, handlers_for(o));
    pump_until(client, [&] { return o.done; });
    EXPECT_TRUE(o.failed) << c.url;
    EXPECT_FALSE(o.error.empty()) << c.url;
  }
}

TEST_F(HttpClientTest, IdleTimeOutFailsAWaitingRequest) {
  HttpRequest req;
  req.url = server.url("/slow");
  req.idle_timeout_ms = 150;
  Outcome o;
  client.send(req, handlers_for(o));
  pump_until(client, [&] { return o.done; });
  EXPECT_TRUE(o.failed);
  // A timed-out request must also leave the client's list, not just report its failure.
  EXPECT_EQ(client.in_flight(), 0u);
}

TEST_F(HttpClientTest, CancelledRequestRunsNoHandler) {
  Outcome cancelled, other;
  RequestId id =
      client.send(HttpRequest{HttpMethod::Get, server.url("/slow"), {}, {}, {}, 0, false, {}},
                  handlers_for(cancelled));
  // One round gets the request going, so the cancel meets a started transfer and not merely a
  // queued one.
  client.perform();
  client.cancel(id);
  client.cancel(id);  // twice is harmless
  client.send(HttpRequest{HttpMethod::Get, server.url("/slow"), {}, {}, {}, 0, false, {}},
              handlers_for(other));
  // The second request asks for the same slow page and was sent later, so by the time it is done
  // the cancelled one's reply would have had time to arrive too.
  pump_until(client, [&] { return other.done; });
  EXPECT_TRUE(other.done && !other.failed);
  EXPECT_FALSE(cancelled.done);
  EXPECT_TRUE(cancelled.progress.empty());
}

TEST_F(HttpClientTest, AHandlerMayCancelAnotherRequestOrSendANewOne) {
  Outcome second, third;
  RequestId second_id = 0;
  HttpHandlers first;
  first.on_complete = [&](const HttpResponse&) {
    // This runs inside perform(), so the client must stand having its requests removed and added
    // while it is delivering results. second_id is captured by reference and filled in after the
    // first send, which works because send() never runs a handler.
    client.cancel(second_id);
    client.send(HttpRequest{HttpMethod::Get, server.url("/big.bin"), {}, {}, {}, 0, false, {}},
                handlers_for(third));
  };
  HttpRequest form{
      HttpMethod::PostForm, server.url("/req.php"), {{"a", "b"}}, {}, {}, 0, false, {}};
  client.send(form, first);
  second_id =
      client.send(HttpRequest{HttpMethod::Get, server.url("/slow"), {}, {}, {}, 0, false, {}},
                  handlers_for(second));
  pump_until(client, [&] { return third.done; });
  EXPECT_TRUE(third.done && !third.failed);
  EXPECT_FALSE(second.done);
}

TEST_F(HttpClientTest, PlainHttpToAnotherMachineIsRefusedWithoutConnecting) {
  HttpRequest req;
  req.method = HttpMethod::PostForm;
  req.url = "http://192.0.2.1:8080/en/req.php";  // a documentation address: never reached
  req.form = {{"params", "access|ORG|en_US"}};
  Outcome o;
  client.send(req, handlers_for(o));
  EXPECT_FALSE(o.done);  // failures too arrive from perform(), never from send()
  // A single perform() with no wait is enough, since the refusal needs no network traffic.
  client.perform();
  ASSERT_TRUE(o.done && o.failed);
  EXPECT_NE(o.error.find("loopback"), std::string::npos) << o.error;
}

TEST_F(HttpClientTest, APostIsNeverRedirected) {
  HttpRequest req;
  req.method = HttpMethod::PostForm;
  req.url = server.url("/moved");
  req.form = {{"fb_response", "1|secret|FB"}};
  Outcome o;
  client.send(req, handlers_for(o));
  pump_until(client, [&] { return o.done; });
  EXPECT_TRUE(o.done && o.failed);
  std::lock_guard<std::mutex> l(seen.m);
  EXPECT_EQ(seen.posts, 0);  // the form never went on to the redirect's target
}

TEST_F(HttpClientTest, EachUploadHasAConnectionOfItsOwnAndHeadersGoAlong) {
  // A kept-alive connection from a form post first: an upload must not reuse it (curl re-sends a
  // request whose reused connection drops, and an upload sent twice publishes twice).
  Outcome first;
  client.send(
      HttpRequest{HttpMethod::PostForm, server.url("/req.php"), {{"a", "b"}}, {}, {}, 0, false, {}},
      handlers_for(first));
  pump_until(client, [&] { return first.done; });
  // Each upload finishes before the next starts, so its connection would be free for reuse;
  // differing client ports show that a new one was opened. All three pairs are compared, as the
  // third could otherwise share the first's.
  for (int i = 0; i < 3; ++i) {
    HttpRequest up;
    up.method = HttpMethod::PostBinary;
    up.url = server.url("/upload");
    up.body = {1, 2, 3};
    up.headers = {{"Authorization", "Bearer t0k"}};
    Outcome o;
    client.send(up, handlers_for(o));
    pump_until(client, [&] { return o.done; });
    ASSERT_TRUE(o.done && !o.failed) << o.error;
  }
  std::lock_guard<std::mutex> l(seen.m);
  ASSERT_EQ(seen.ports.size(), 3u);
  EXPECT_NE(seen.ports[0], seen.ports[1]);
  EXPECT_NE(seen.ports[1], seen.ports[2]);
  EXPECT_NE(seen.ports[0], seen.ports[2]);
  EXPECT_EQ(seen.authorization, "Bearer t0k");
}

}  // namespace
}  // namespace jr::platform::desktop

// The core under many connections: listeners, idle keep-alive connections and slow clients are
// held on the event loop while requests still answer; time-outs and the connection cap close or
// refuse what must not stay; heads and bodies past their limits are refused.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>
#include <vector>

#include "server/http_server.h"
#include "support/own_server.h"
#include "support/raw_client.h"
#include "support/server_fixture.h"

namespace jr::server::test {
namespace {

std::string post(const std::string& path, const std::string& form, const std::string& extra_headers = "") {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
         extra_headers + "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form;
}

// An access request on a new connection; the bound is a time-out, not a measure.
std::string access_reply(int port) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(5, 0);
  c.set_read_timeout(5, 0);
  auto res = c.Post("/en/req.php", kAccessForm, "application/x-www-form-urlencoded");
  return res && res->status == 200 ? res->body : "";
}

class Connections : public ServerFixture {};

TEST_F(Connections, ListenersIdleAndHalfSentRequestsLeaveRequestsAnswered) {
  add_joke("EN", "Held joke");
  constexpr int kEach = 300;
  std::vector<RawClient> listeners, idle, slow;
  for (int i = 0; i < kEach; ++i) {
    listeners.emplace_back(server_->port());
    ASSERT_TRUE(listeners.back().send("GET /radio/live.mp3 HTTP/1.1\r\nHost: x\r\n\r\n"));
    idle.emplace_back(server_->port());  // connected, never sends
    slow.emplace_back(server_->port());
    ASSERT_TRUE(slow.back().send("POST /en/req.php HTTP/1.1\r\nHost: x\r\nContent-Le"));  // and then nothing
  }
  // A request that has already been answered leaves its connection open, as phones do.
  std::vector<RawClient> kept;
  for (int i = 0; i < 50; ++i) {
    kept.emplace_back(server_->port());
    ASSERT_TRUE(kept.back().send(post("/en/req.php", kAccessForm)));
    EXPECT_NE(kept.back().read_until("|none|").find("Held joke"), std::string::npos);
  }
  for (int i = 0; i < 5; ++i) EXPECT_NE(access_reply(server_->port()).find("Held joke"), std::string::npos);
  // Every listener is fed: its head, then MPEG frames from the first byte of the stream.
  for (auto& l : listeners) {
    std::string got = l.read_until("\r\n\r\n");
    ASSERT_NE(got.find("200 OK"), std::string::npos);
    got = l.read_at_least(got.find("\r\n\r\n") + 4 + 4000);
    std::string body = got.substr(got.find("\r\n\r\n") + 4);
    body = body.substr(body.find("\r\n") + 2);  // the first chunk's size line
    ASSERT_GT(body.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(body[0]), 0xFF);
  }
  // And the kept connections still answer a second request.
  ASSERT_TRUE(kept.front().send(post("/en/req.php", kAccessForm)));
  EXPECT_NE(kept.front().read_until("|none|").find("Held joke"), std::string::npos);
}

TEST(ConnectionLimits, HalfSentAndIdleConnectionsAreClosedAtTheirTimeOuts) {
  ServeOptions o;
  o.header_timeout = std::chrono::milliseconds(300);
  o.idle_timeout = std::chrono::milliseconds(300);
  OwnServer server(o);
  RawClient trickle(server.port()), idle(server.port()), kept(server.port());
  ASSERT_TRUE(trickle.send("POST /en/req.php HTTP/1.1\r\n"));
  ASSERT_TRUE(kept.send("GET /en/req.php HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_NE(kept.read_until("ok").find("200 OK"), std::string::npos);
  for (int i = 0; i < 5; ++i) {  // a byte now and then past the head's deadline keeps nothing open
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    trickle.send("X");
  }
  EXPECT_TRUE(trickle.closed_by_peer());
  EXPECT_TRUE(idle.closed_by_peer());
  EXPECT_TRUE(kept.closed_by_peer());
  EXPECT_EQ(access_reply(server.port()).rfind("access|", 0), 0u);
}

TEST(ConnectionLimits, PastTheCapAConnectionGetsA503WithRetryAfter) {
  ServeOptions o;
  o.max_connections = 20;
  OwnServer server(o);
  std::vector<RawClient> held;
  for (int i = 0; i < 20; ++i) {
    held.emplace_back(server.port());
    ASSERT_TRUE(held.back().send("GET /en/req.php HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_NE(held.back().read_until("ok").find("200 OK"), std::string::npos);
  }
  RawClient extra(server.port());
  ASSERT_TRUE(extra.send("GET /en/req.php HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::string refused = extra.read_until("\r\n\r\n");
  EXPECT_EQ(refused.rfind("HTTP/1.1 503 ", 0), 0u) << refused;
  EXPECT_NE(refused.find("Retry-After: "), std::string::npos);
  EXPECT_TRUE(extra.closed_by_peer());
  held.pop_back();  // a place frees up once the server has seen the close, however busy it is
  for (int attempt = 0; attempt < 300; ++attempt) {
    RawClient again(server.port());
    ASSERT_TRUE(again.send("GET /en/req.php HTTP/1.1\r\nHost: x\r\n\r\n"));
    if (again.read_until("\r\n\r\n").rfind("HTTP/1.1 200 ", 0) == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ADD_FAILURE() << "no connection was served after one closed";
}

TEST_F(Connections, HeadsAndBodiesOverTheirLimitsAreRefused) {
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  } cases[] = {
      {"head of 20 KB", "GET /en/req.php HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(20000, 'a') + "\r\n\r\n", "431"},
      {"body of 18 MB announced", "POST /en/req.php HTTP/1.1\r\nHost: x\r\nContent-Length: 18874368\r\n\r\n", "413"},
      {"not HTTP", "HELLO\r\n\r\n", "400"},
  };
  for (const Case& k : cases) expect_refused(server_->port(), k.request, k.status, k.what);
}

TEST_F(Connections, HeadIsAnsweredAsGetWithoutTheBodyOnAKeptConnection) {
  auto got = http_->Get("/en/png/anonym.jpg");
  ASSERT_TRUE(got);
  RawClient c(server_->port());
  ASSERT_TRUE(c.send("HEAD /en/png/anonym.jpg HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::string head = c.read_until("\r\n\r\n");
  EXPECT_EQ(head.rfind("HTTP/1.1 200 ", 0), 0u) << head;
  EXPECT_NE(head.find("Content-Length: " + std::to_string(got->body.size()) + "\r\n"), std::string::npos) << head;
  // The next reply follows at once: no body came between.
  ASSERT_TRUE(c.send("GET /en/req.php HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::string next = c.read_until("\r\n\r\nok");
  EXPECT_EQ(next.substr(head.size()).rfind("HTTP/1.1 200 ", 0), 0u) << next.substr(head.size(), 40);
}

}  // namespace
}  // namespace jr::server::test

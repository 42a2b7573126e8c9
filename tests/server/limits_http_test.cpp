// The door under attack, on a running server: bodies framed any way but one plain length are
// refused before a byte is read, bodies go only to routes that take them and within a shared
// budget, one address cannot take every connection, and radio listeners that stop reading are
// dropped. Each test fails if its attack works again.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "server/base/editions.h"
#include "server/http_server.h"
#include "support/own_server.h"
#include "support/raw_client.h"
#include "support/server_fixture.h"
#include "support/takes.h"

namespace jr::server::test {
namespace {

const std::string kAccess =
    "POST /en/req.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
    "Content-Length: " +
    std::to_string(kAccessForm.size()) + "\r\n\r\n" + kAccessForm;

// An access request from a loopback source address: its reply's status line.
std::string access_status(int port, const std::string& source = "127.0.0.1") {
  RawClient c(port, source);
  if (!c.send(kAccess)) return "no connection";
  std::string reply = c.read_until("access|");
  return reply.substr(0, reply.find("\r\n"));
}

class Limits : public ServerFixture {};

TEST_F(Limits, BodiesFramedAnyWayButOnePlainLengthAreRefusedAndTheConnectionClosed) {
  const std::string post = "POST /en/req.php HTTP/1.1\r\nHost: x\r\n";
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  } cases[] = {
      {"chunked", post + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", "411"},
      {"chunk extension flood", post + "Transfer-Encoding: chunked\r\n\r\n1;" + std::string(200000, 'e'), "411"},
      {"chunked, identity", post + "Transfer-Encoding: chunked, identity\r\nContent-Length: 5\r\n\r\nhello", "400"},
      {"xchunked", post + "Transfer-Encoding: xchunked\r\n\r\n", "400"},
      // Its body would otherwise be read as the next request.
      {"identity", post + "Transfer-Encoding: identity\r\n\r\nGET /en/req.php HTTP/1.1\r\nHost: x\r\n\r\n", "400"},
      {"folded", post + "Transfer-Encoding:\r\n chunked\r\n\r\n", "400"},
      {"folded other field", post + "X-Note: a\r\n b\r\nContent-Length: 0\r\n\r\n", "400"},
      {"differing lengths", post + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", "400"},
      {"padded duplicate length", post + "Content-Length: 5\r\nContent-Length: 005\r\n\r\nhello", "400"},
      {"length list", post + "Content-Length: 5, 5\r\n\r\nhello", "400"},
  };
  for (const Case& k : cases) {
    const std::string reply = expect_refused(server_->port(), k.request, k.status, k.what);
    // One reply only: nothing smuggled in the body was answered.
    EXPECT_EQ(reply.find("HTTP/1.1", 1), std::string::npos) << k.what;
  }
  EXPECT_EQ(access_status(server_->port()), "HTTP/1.1 200 OK");
}

TEST_F(Limits, ABodyThatIsOnlyTheLastChunkSentByteByByteLeavesTheServerStanding) {
  // Read in small pieces, such a body once tripped an assertion inside the chunk parser.
  const std::string request = "POST /en/req.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n";
  for (int round = 0; round < 3; ++round) {
    RawClient c(server_->port());
    for (char byte : request) ASSERT_TRUE(c.send(std::string(1, byte)) || round > 0);
    std::string reply = c.read_until("\r\n\r\n");
    EXPECT_EQ(reply.rfind("HTTP/1.1 411 ", 0), 0u) << reply;
  }
  EXPECT_EQ(access_status(server_->port()), "HTTP/1.1 200 OK");
}

TEST_F(Limits, BodiesAreReadOnlyForRoutesThatTakeThem) {
  struct Case {
    const char* what;
    std::string head;
    const char* status;
  } cases[] = {
      // Announced and never sent: the reply cannot wait for them.
      {"no such route", "POST /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: 17000000\r\n\r\n", "404"},
      {"a GET-only route", "POST /radio/live.mp3 HTTP/1.1\r\nHost: x\r\nContent-Length: 17000000\r\n\r\n", "404"},
      {"a form route", "POST /graph/local/login HTTP/1.1\r\nHost: x\r\nContent-Length: 17000000\r\n\r\n", "413"},
      {"a page", "GET /en/ HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n", "413"},
  };
  for (const Case& k : cases) expect_refused(server_->port(), k.head, k.status, k.what);
}

TEST_F(Limits, LargeBodiesHeldAtOnceShareOneBudgetAndTheRestGet503) {
  // Each announces a whole take and asks to go on: the server says 100 Continue to those within
  // the budget (192 MiB: eleven such bodies) and 503 to the rest, before any body byte.
  const std::string head =
      "POST /en/req.php?params=trimite HTTP/1.1\r\nHost: x\r\nContent-Type: application/octet-stream\r\n"
      "Expect: 100-continue\r\nContent-Length: 17000000\r\n\r\n";
  std::vector<RawClient> held;
  for (int i = 0; i < 11; ++i) {
    held.emplace_back(server_->port());
    ASSERT_TRUE(held.back().send(head));
    ASSERT_EQ(held.back().read_until("\r\n\r\n").rfind("HTTP/1.1 100 ", 0), 0u) << i;
  }
  RawClient over(server_->port());
  ASSERT_TRUE(over.send(head));
  std::string refused = over.read_until("\r\n\r\n");
  EXPECT_EQ(refused.rfind("HTTP/1.1 503 ", 0), 0u) << refused;
  EXPECT_NE(refused.find("Retry-After: "), std::string::npos) << refused;
  // Small requests go on meanwhile, and a body that leaves gives its share back.
  EXPECT_EQ(access_status(server_->port()), "HTTP/1.1 200 OK");
  held.pop_back();
  for (int attempt = 0; attempt < 200; ++attempt) {
    RawClient again(server_->port());
    ASSERT_TRUE(again.send(head));
    if (again.read_until("\r\n\r\n").rfind("HTTP/1.1 100 ", 0) == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ADD_FAILURE() << "the budget was not given back";
}

TEST(AddressLimits, OneAddressHoldingManyLeavesRoomForOthersAndTheLastSlotsForNewcomers) {
  ServeOptions o;
  o.max_connections = 64;  // the last 4 slots are kept for addresses holding none
  o.max_connections_per_address = 16;
  OwnServer server(o);
  auto hold = [&](const std::string& source, int n, std::vector<RawClient>& into) {
    for (int i = 0; i < n; ++i) {
      into.emplace_back(server.port(), source);
      ASSERT_TRUE(into.back().ok()) << source;
      ASSERT_TRUE(into.back().send("GET /en/req.php HTTP/1.1\r\nHost: x\r\n\r\n"));
      std::string reply = into.back().read_until("\r\n\r\n");
      ASSERT_EQ(reply.rfind("HTTP/1.1 200 ", 0), 0u) << source << " #" << i << ": " << reply;
    }
  };
  std::vector<RawClient> held;
  hold("127.0.0.1", 16, held);
  // The attacker's seventeenth and later connections are refused; everyone else's are not.
  std::vector<RawClient> more;
  for (int i = 0; i < 100; ++i) more.emplace_back(server.port(), "127.0.0.1");
  RawClient over(server.port(), "127.0.0.1");
  ASSERT_TRUE(over.send("GET /en/req.php HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(over.read_until("\r\n\r\n").rfind("HTTP/1.1 503 ", 0), 0u);
  EXPECT_EQ(access_status(server.port(), "127.0.0.2"), "HTTP/1.1 200 OK");
  // Three more addresses fill the server up to its kept slots: 16 + 16 + 16 + 12 = 60.
  hold("127.0.0.3", 16, held);
  hold("127.0.0.4", 16, held);
  hold("127.0.0.5", 12, held);
  EXPECT_NE(access_status(server.port(), "127.0.0.5"), "HTTP/1.1 200 OK");
  EXPECT_EQ(access_status(server.port(), "127.0.0.6"), "HTTP/1.1 200 OK");
}

TEST(RadioLimits, ListenersThatNeverReadAreDroppedWhileOneThatReadsStays) {
  OwnServer server(ServeOptions{});
  const std::string listen = "GET /radio/live.mp3 HTTP/1.1\r\nHost: x\r\n\r\n";
  std::vector<RawClient> stuck;
  for (int i = 0; i < 50; ++i) {
    stuck.emplace_back(server.port(), "127.0.0.1", 4096);
    ASSERT_TRUE(stuck.back().send(listen));
  }
  RawClient reader(server.port());
  ASSERT_TRUE(reader.send(listen));
  ASSERT_NE(reader.read_until("\r\n\r\n").find("200 OK"), std::string::npos);
  // The stream is 8 KB a second. A stuck listener's few kilobytes of kernel buffer fill within
  // seconds, its write stalls and it is cut; the one that reads goes on meanwhile. 25 s of
  // stream is a bound (the write time-out is 10 s), not a measure.
  std::string heard;
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    heard = reader.read_at_least(heard.size() + 1, 5000);
  }
  EXPECT_GT(heard.size(), 100000u) << "the reading listener lost its stream";
  // A dropped listener holds what was in its buffers and then the end; a live one would go on
  // past its ring of 16 s (128 KB).
  size_t dropped = 0;
  for (auto& s : stuck) {
    s.read_at_least(150000, 2000);
    dropped += s.closed_by_peer(0) ? 1 : 0;
  }
  EXPECT_EQ(dropped, stuck.size());
  EXPECT_EQ(access_status(server.port()), "HTTP/1.1 200 OK");
}

class HeldShare : public ServerFixture {
 protected:
  ServerSettings settings() override {
    ServerSettings s = ServerFixture::settings();
    s.uploads.max_pending_bytes = 40000;  // newcomers share 10,000 bytes a day: one short take
    s.uploads.network_share_divisor = 1;  // every test address is one network
    s.uploads.edition_share_divisor = edition_share_divisor_;
    return s;
  }
  uint64_t edition_share_divisor_ = 1;
  std::string anonymous_upload(const std::string& inst, const std::string& session) {
    auto res = upload(trimite_command(session, "Anon joke", "EN", 2, inst, "Anonym"), body_);
    return res ? res->body : "";
  }
  std::string body_ = zlib_compress(wav_of(tone_take(1.5)));
};

TEST_F(HeldShare, NewcomersCannotFillTheHeldPoolForEveryoneAndNothingHeldIsEvicted) {
  int64_t joke = add_joke("EN", "Heard first");
  std::string old_inst, old_session;
  access("EN", old_inst, old_session);
  command("click_play|" + std::to_string(joke) + "|", kNoLogin, old_inst);
  advance(86400);  // now a day old, and it has heard a joke
  access("EN", old_inst, old_session, old_inst);
  const std::string refused = "trimite_failed|" + refusal_text(UploadRefusal::quota, "en");
  std::string a, sa, b, sb;
  access("EN", a, sa);
  access("EN", b, sb);
  EXPECT_EQ(anonymous_upload(a, sa).rfind("trimite_approval|", 0), 0u);
  EXPECT_EQ(anonymous_upload(b, sb), refused);  // the newcomers' share of the day is spent
  EXPECT_EQ(anonymous_upload("NaN", "0"), refused);
  EXPECT_EQ(anonymous_upload(old_inst, old_session).rfind("trimite_approval|", 0), 0u);
  // Both held uploads are still there for the moderators.
  EXPECT_EQ(server_->storage().by_status(JokeStatus::pending).size(), 2u);
  advance(86400);
  EXPECT_EQ(anonymous_upload(b, sb).rfind("trimite_approval|", 0), 0u);
}

class HeldEditionShare : public HeldShare {
 protected:
  void SetUp() override {
    edition_share_divisor_ = 2;  // an edition may hold 20,000 bytes: two takes
    HeldShare::SetUp();
  }
};

TEST_F(HeldEditionShare, AnEditionHoldsAtMostHalfThePoolAndTheDaysSharesCountOnEveryServer) {
  int64_t joke = add_joke("EN", "Heard first");
  std::string old_inst, old_session;
  access("EN", old_inst, old_session);
  command("click_play|" + std::to_string(joke) + "|", kNoLogin, old_inst);
  advance(86400);
  access("EN", old_inst, old_session, old_inst);
  const std::string refused = "trimite_failed|" + refusal_text(UploadRefusal::quota, "en");
  auto upload_as = [&](const std::string& inst, const std::string& session, const std::string& country) {
    auto res = upload(trimite_command(session, "Anon joke", country, 2, inst, "Anonym"), body_);
    return res ? res->body : "";
  };
  // An established installation fills its edition's half, no more.
  EXPECT_EQ(upload_as(old_inst, old_session, "EN").rfind("trimite_approval|", 0), 0u);
  EXPECT_EQ(upload_as(old_inst, old_session, "EN").rfind("trimite_approval|", 0), 0u);
  EXPECT_EQ(upload_as(old_inst, old_session, "EN"), refused);
  // Another edition still takes a newcomer's upload, which spends the newcomers' day.
  std::string a, sa, b, sb;
  access("FR", a, sa);
  EXPECT_EQ(upload_as(a, sa, "FR").rfind("trimite_approval|", 0), 0u);
  // A second server on the same data knows the day's share is spent.
  auto other = start_for_test(database(), dir_ + "/media", cert_, key_, false, settings());
  talk_to(*other);
  access("FR", b, sb);
  EXPECT_EQ(upload_as(b, sb, "FR"), "trimite_failed|" + refusal_text(UploadRefusal::quota, "fr"));
  EXPECT_EQ(server_->storage().by_status(JokeStatus::pending).size(), 3u);
  talk_to(*server_);
  other->stop();
}

}  // namespace
}  // namespace jr::server::test

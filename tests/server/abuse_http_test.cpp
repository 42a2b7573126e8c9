// Attacks tried against a running server on loopback, each bounded: compressed request bodies,
// made-up installation and session numbers, rebinding, report floods, the Graph stand-in,
// upload floods and invalid text. Each test fails if its attack works again.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/base/editions.h"
#include "server/base/text_fields.h"
#include "server/graph/graph_standin.h"
#include "support/server_fixture.h"
#include "support/takes.h"

namespace jr::server::test {
namespace {

// Sends raw bytes to the server and reads what comes back until it closes or 2 s pass.
std::string raw_exchange(int port, const std::string& bytes) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string out;
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
    char buf[4096];
    for (;;) {
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
      size_t end = out.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      size_t length_at = out.find("Content-Length: ");
      size_t length = length_at < end ? std::stoul(out.substr(length_at + 16)) : 0;
      if (out.size() >= end + 4 + length) break;
    }
  }
  close(fd);
  return out;
}

class ServerAbuse : public ServerFixture {};

TEST_F(ServerAbuse, CompressedBodyIsRefusedBeforeItIsRead) {
  // The headers promise a megabyte that never comes: the refusal must not wait for it.
  std::string head =
      "POST /en/req.php?params=trimite HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
      "Content-Encoding: gzip\r\nContent-Length: 1000000\r\n\r\n";
  std::string reply = raw_exchange(server_->port(), head);
  EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 415") << reply;
  // The same request without the encoding is an ordinary one.
  auto res = http_->Post("/en/req.php", "params=welcome%7C&country=NA&main_session_id=NaN",
                         "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

// Rows of a table, read straight from the database file.
int64_t rows(const std::string& db, const char* table) {
  sqlite3* raw = nullptr;
  int64_t n = -1;
  if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(raw);
  return n;
}

TEST_F(ServerAbuse, MadeUpInstallationNumbersGetAFreshInstallationAndNobodysData) {
  int64_t j = add_joke("EN", "Heard by the owner");
  std::string owner, session;
  access("EN", owner, session);
  command("click_play|" + std::to_string(j) + "|", kNoLogin, owner);
  ASSERT_EQ(access("EN", owner, session, owner).heard, std::to_string(j) + ",");
  for (const std::string& claim : {std::to_string(std::stoll(owner) + 1), std::string("123456789"), std::string("7")}) {
    ListReply r = parse_list_reply(command("access|ORG|en_US", kNoLogin, claim));
    ASSERT_TRUE(r.ok) << claim;
    EXPECT_EQ(r.heard, "") << claim;
    EXPECT_NE(r.session, claim);  // a number the server issues itself
    EXPECT_FALSE(server_->storage().installation(std::stoll(claim)).has_value()) << "adopted " << claim;
    auto w = split_fields(command("welcome|", kNoLogin, claim, "NA"));
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NE(w[2], claim);
    EXPECT_GE(std::stoll(w[2]), 100'000'000'000'000);  // a welcome number has 49 random bits
  }
}

TEST_F(ServerAbuse, GuessingInstallationNumbersStopsFindingAnyAtTheLimit) {
  int64_t j = add_joke("EN", "Heard by the owner");
  std::string owner, session;
  access("EN", owner, session);
  command("click_play|" + std::to_string(j) + "|", kNoLogin, owner);
  // One stale number sent again and again is one guess, not many.
  for (int i = 0; i < 40; ++i) command("exit", kNoLogin, "900000000");
  EXPECT_EQ(parse_list_reply(command("access|ORG|en_US", kNoLogin, owner)).heard, std::to_string(j) + ",");
  for (int i = 1; i < 30; ++i) command("access|ORG|en_US", kNoLogin, std::to_string(900000000 + i));
  // Past the guesses of this address, not even a right number is looked up.
  EXPECT_EQ(parse_list_reply(command("access|ORG|en_US", kNoLogin, owner)).heard, "");
  advance(3600);
  EXPECT_EQ(parse_list_reply(command("access|ORG|en_US", kNoLogin, owner)).heard, std::to_string(j) + ",");
}

TEST_F(ServerAbuse, ReadsWriteNoRowsAndOldRowsExpire) {
  add_joke("EN", "A joke");
  std::string inst, session;
  access("EN", inst, session);
  const std::string db = dir_ + "/jokes.sqlite";
  int64_t sessions = rows(db, "sessions"), events = rows(db, "events"), installations = rows(db, "installations");
  for (int i = 0; i < 10; ++i) {
    std::string again;
    ASSERT_EQ(access("EN", inst, again, inst).session, session);
    command("search|joke", kNoLogin, inst);
    command("welcome|", kNoLogin, inst, "NA");
  }
  EXPECT_EQ(rows(db, "sessions"), sessions);
  EXPECT_EQ(rows(db, "events"), events);
  EXPECT_EQ(rows(db, "installations"), installations);
  // A month unused: the session has expired and the next access starts a new one.
  advance(31 * 86400);
  std::string later;
  access("EN", inst, later, inst);
  EXPECT_NE(later, session);
  // Over a year unused: the installation is gone, and its number is nobody's.
  advance(401 * 86400);
  command("access|ORG|en_US", kNoLogin, "NaN");
  EXPECT_FALSE(server_->storage().installation(std::stoll(inst)).has_value());
  EXPECT_FALSE(server_->storage().session(std::stoll(session)).has_value());
}

TEST_F(ServerAbuse, SessionsExpireAndAreNeverTakenOverByAnotherUser) {
  int64_t j = add_joke("EN", "Vote on me");
  TestUser ana = verified_user("Ana Vote");
  TestUser bob = verified_user("Bob Vote");
  // Bob holds a valid token but Ana's session is not his to bind.
  EXPECT_EQ(secure(bob.user_id + "|" + bob.token + "|FB", ana.session), "secure_failed");
  EXPECT_EQ(command("check_vote|PLUS|" + std::to_string(j) + "|" + ana.session, bob.normal(), bob.installation),
            "secure_failed");
  // Nor is it his with Ana's session and his own installation.
  EXPECT_EQ(command("check_vote|PLUS|" + std::to_string(j) + "|" + ana.session, ana.normal(), bob.installation),
            "secure_failed");
  // Bob's logout leaves Ana verified; Ana's own logout unbinds her session.
  EXPECT_EQ(command("logout", bob.normal(), bob.installation), "ok");
  EXPECT_EQ(command("check_vote|PLUS|" + std::to_string(j) + "|" + ana.session, ana.normal(), ana.installation),
            "check_vote|PLUS|voted");
  EXPECT_EQ(command("logout", ana.normal(), ana.installation), "ok");
  EXPECT_EQ(secure(bob.user_id + "|" + bob.token + "|FB", ana.session), "secure_completed");
  // A month without use and a session is gone, verified or not.
  advance(31 * 86400);
  EXPECT_EQ(secure(ana.user_id + "|" + ana.token + "|FB", ana.session), "secure_failed");
  EXPECT_EQ(command("check_vote|MINUS|" + std::to_string(j) + "|" + bob.session, bob.normal(), bob.installation),
            "secure_failed");
}

TEST_F(ServerAbuse, OnlyInstallationsWithHistoryCanHideAJokeAndApprovalMakesItImmune) {
  int64_t j = add_joke("EN", "Rude joke");
  auto listed = [&] {
    std::string inst, session;
    for (const auto& row : access("EN", inst, session).jokes)
      if (row[1] == "Rude joke") return true;
    return false;
  };
  auto reporters = [&](int n, bool heard) {
    std::vector<std::string> out(static_cast<size_t>(n));
    for (auto& inst : out) {
      std::string session;
      access("EN", inst, session);
      if (heard) command("click_play|" + std::to_string(j) + "|", kNoLogin, inst);
    }
    return out;
  };
  auto report_all = [&](const std::vector<std::string>& who) {
    for (const auto& inst : who) EXPECT_EQ(command("click_report|" + std::to_string(j) + "|", kNoLogin, inst), "ok");
  };
  // Made-up numbers, brand-new installations and ones that never heard the joke count for nothing.
  for (int i = 0; i < 5; ++i) command("click_report|" + std::to_string(j) + "|", kNoLogin, std::to_string(555 + i));
  auto fresh = reporters(5, true);
  report_all(fresh);
  auto deaf = reporters(5, false);
  advance(2 * 86400);
  report_all(deaf);
  EXPECT_TRUE(listed());
  EXPECT_EQ(server_->storage().joke(j)->reports, 0);
  // Five that are a day old and heard it: the joke waits for a moderator, hidden.
  report_all(fresh);
  EXPECT_FALSE(listed());
  ASSERT_EQ(server_->storage().by_status(JokeStatus::hidden).size(), 1u);
  ASSERT_TRUE(server_->storage().approve(j));
  EXPECT_TRUE(listed());
  auto more = reporters(5, true);
  advance(2 * 86400);
  report_all(more);
  EXPECT_TRUE(listed());
}

TEST_F(ServerAbuse, ReportsAreLimitedPerInstallation) {
  std::vector<int64_t> jokes;
  for (int i = 0; i < 12; ++i) jokes.push_back(add_joke("EN", "Joke " + std::to_string(i)));
  std::string inst, session;
  access("EN", inst, session);
  for (int64_t j : jokes) command("click_play|" + std::to_string(j) + "|", kNoLogin, inst);
  advance(2 * 86400);
  for (int64_t j : jokes) command("click_report|" + std::to_string(j) + "|", kNoLogin, inst);
  int64_t counted = 0;
  for (int64_t j : jokes) counted += server_->storage().joke(j)->reports;
  EXPECT_EQ(counted, 10);
}

TEST_F(ServerAbuse, GraphStandInGrantsTokensOnlyToTestUsersWithTheirSecret) {
  add_test_user("Tara Test");
  // A seeded teller is a Graph user too, but no test user: no token for it, by any secret.
  server_->storage().create_or_get_user(make_graph_user("Ted Teller", "male", ""));
  struct Case {
    std::string name, secret;
    int status;
  } cases[] = {
      {"Tara Test", kTestUserSecret, 200},
      {"Tara Test", "", 400},
      {"Tara Test", "a-wrong-secret-of-length", 400},
      {"Ted Teller", kTestUserSecret, 400},
      {"Nobody Known", kTestUserSecret, 400},
      {"Tara Test", std::string(kTestUserSecret).substr(0, 10), 400},
  };
  for (const auto& c : cases) {
    auto res = http_->Post("/graph/local/login", httplib::Params{{"name", c.name}, {"secret", c.secret}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.name << " / " << c.secret;
  }
  EXPECT_EQ(server_->storage().user_for_token("x"), std::nullopt);
}

class ServerUploadQuota : public ServerFixture {
 protected:
  ServerSettings settings() override {
    ServerSettings s = ServerFixture::settings();
    s.uploads.per_installation_per_hour = 2;
    s.uploads.per_address_per_hour = 3;
    return s;
  }
  std::string anonymous_upload(const std::string& inst, const std::string& session) {
    auto res = upload(trimite_command(session, "Anon joke", "EN", 2, inst, "Anonym"), body_);
    return res ? res->body : "";
  }
  std::string body_ = zlib_compress(wav_of(tone_take(1.5)));
};

TEST_F(ServerUploadQuota, AnonymousUploadsStopAtTheirQuotasWithTheUploadsFailureReply) {
  std::string a, sa, b, sb;
  access("EN", a, sa);
  access("EN", b, sb);
  const std::string refused = "trimite_failed|" + refusal_text(UploadRefusal::quota, "en");
  EXPECT_EQ(anonymous_upload(a, sa).rfind("trimite_approval|", 0), 0u);
  EXPECT_EQ(anonymous_upload(a, sa).rfind("trimite_approval|", 0), 0u);
  EXPECT_EQ(anonymous_upload(a, sa), refused);  // this installation's hour is full
  EXPECT_EQ(anonymous_upload(b, sb).rfind("trimite_approval|", 0), 0u);
  EXPECT_EQ(anonymous_upload(b, sb), refused);  // and now the address's
  EXPECT_EQ(server_->storage().by_status(JokeStatus::pending).size(), 3u);
  // A verified teller is not held, so not counted.
  TestUser u = verified_user("Vera Verified");
  auto res = upload(trimite_command(u.session, "Named joke", "EN", 2, u.installation, u.normal()), body_);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body.rfind("trimite|", 0), 0u);
  advance(3600);
  EXPECT_EQ(anonymous_upload(a, sa).rfind("trimite_approval|", 0), 0u);
}

class ServerPendingCap : public ServerFixture {
 protected:
  ServerSettings settings() override {
    ServerSettings s = ServerFixture::settings();
    s.uploads.max_pending_bytes = 1;  // the first held file fills it
    return s;
  }
};

TEST_F(ServerPendingCap, HeldBytesHaveACeiling) {
  std::string body = zlib_compress(wav_of(tone_take(1.5)));
  std::string a, sa;
  access("EN", a, sa);
  auto first = upload(trimite_command(sa, "Anon joke", "EN", 2, a, "Anonym"), body);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body.rfind("trimite_approval|", 0), 0u);
  auto second = upload(trimite_command(sa, "Anon joke", "EN", 2, a, "Anonym"), body);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body, "trimite_failed|" + refusal_text(UploadRefusal::quota, "en"));
}

TEST_F(ServerAbuse, InvalidUtf8InATitleIsRepairedBeforeItIsStoredOrServed) {
  TestUser u = verified_user("Uma Utf");
  std::string body = zlib_compress(wav_of(tone_take(1.5)));
  auto res = upload(trimite_command(u.session, "Caf\xE9 \xFF\xFEjoke", "EN", 2, u.installation, u.normal()), body);
  ASSERT_TRUE(res);
  ListReply r = parse_list_reply(res->body);
  ASSERT_TRUE(r.ok) << res->body.substr(0, 120);
  EXPECT_EQ(r.jokes.back()[1], "Caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBDjoke");
  EXPECT_TRUE(is_valid_utf8(command("access|ORG|en_US", kNoLogin, "NaN")));
}

}  // namespace
}  // namespace jr::server::test

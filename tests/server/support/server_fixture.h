// Test fixture: a joke server on free loopback ports (HTTP and HTTPS with a throw-away
// certificate) over a temporary database, and helpers that speak to it as the app does.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "server/http_server.h"

namespace jr::server::test {

inline constexpr const char* kNoLogin = "0|0|0|0|0|0|0|0";
inline constexpr const char* kTestUserSecret = "a-secret-made-for-these-tests";

// A joke-list reply ("access" or "trimite") read back by its layout.
struct ListReply {
  bool ok = false;  // the field count matched the layout exactly
  std::string name, session;
  std::vector<std::vector<std::string>> jokes;  // 14 columns each
  std::string message_kind, message_text, heard, voted, counts, stream;
  std::vector<std::vector<std::string>> tellers;  // 5 fields each
  std::string campaign, counter_ref, counter_set;
};
ListReply parse_list_reply(const std::string& reply);
// A search reply: name, kind, T, then exactly T x 14 fields.
struct SearchReply {
  bool ok = false;
  std::string kind;
  std::vector<std::vector<std::string>> jokes;
};
SearchReply parse_search_reply(const std::string& reply);

struct TestUser {
  std::string user_id, token;
  std::string installation;  // as the app stores main_session_id
  std::string session;       // from the access reply, verified by the secure request
  std::string normal() const { return user_id + "|0|0|0|0|0|FB"; }
};

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Where the server keeps its data: a SQLite file in dir_ unless a suite says otherwise.
  virtual std::string database();
  // Points command(), access() and upload() at another server (on the same data); secure() and
  // the Graph login keep going to server_.
  void talk_to(const JokeServer& server);

  // A normal request to /en/req.php with the app's six form fields.
  std::string command(const std::string& params, const std::string& fb_response = kNoLogin,
                      const std::string& installation = "NaN", const std::string& country = "EN");
  // Access for a fresh installation; returns the reply and sets installation/session.
  ListReply access(const std::string& country, std::string& installation, std::string& session,
                   const std::string& installation_in = "NaN", const std::string& fb_response = kNoLogin);
  std::string secure(const std::string& fb_response, const std::string& session);
  // Graph login, access and secure request: a user whose session counts as verified.
  TestUser verified_user(const std::string& name, const std::string& country = "EN");
  // POST /en/req.php?params=trimite|<fields> with the body as application/octet-stream.
  httplib::Result upload(const std::string& command, const std::string& body);

  // Puts a published joke straight into storage with a small MP3-like file.
  int64_t add_joke(const std::string& edition, const std::string& title, const std::string& teller_name = "Ana Pop",
                   const std::string& teller_id = "100001000000999", int64_t plus = 0, int64_t minus = 0);

  // The settings the server starts with: the defaults on a clock that advance() moves.
  virtual ServerSettings settings();
  void advance(int64_t seconds) { clock_offset_ += seconds; }
  // A local test user made the way seeding makes one, with kTestUserSecret.
  GraphUser add_test_user(const std::string& name);

  std::atomic<int64_t> clock_offset_{0};
  std::string dir_;
  std::string cert_, key_;
  std::unique_ptr<JokeServer> server_;
  std::unique_ptr<httplib::Client> http_;
};

// Builds "trimite|session|title|[object backgr_K]|rate|length|locale|country|activity|platform|installation|identity".
std::string trimite_command(const std::string& session, const std::string& title, const std::string& country,
                            int64_t length_s, const std::string& installation, const std::string& identity,
                            const std::string& loop = "[object backgr_2]", const std::string& rate = "1.2");

}  // namespace jr::server::test

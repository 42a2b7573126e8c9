// What an operator reads: the JSON request log (its fields, and no secret or token of a whole
// protocol run in it) and the metrics at /metrics (values after known requests, who may read).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "server/desk/password_hash.h"
#include "server/metrics/icecast_listeners.h"
#include "server/metrics/request_command.h"
#include "server/metrics/request_log.h"
#include "support/server_fixture.h"
#include "support/takes.h"

namespace jr::server::test {
namespace {

// Checks what the server reports about itself, first function by function and then on live
// traffic. Tables feed fixed input to the functions that name a request, build a log line, choose
// a request id and read a listener count. The Observe fixture then sends real requests: one test
// captures stderr, stops the server and parses the JSON lines, the other reads /metrics after a
// known set of requests and tries different callers. Capture has to begin before the logging
// server starts and end after it stops, or lines would be lost.
TEST(RequestCommand, NamesKnownCommandsAndKindsOfAddressOnly) {
  // An unknown command becomes "other", or "ad_other" after the ad_ prefix, so the client's text
  // does not turn into a label of its own. The /xx/ row shows that a known command is not enough:
  // the edition in the path has to be known too.
  struct Case {
    const char* path;
    const char* params;
    const char* want;
  } cases[] = {
      {"/en/req.php", "access|ORG|en_US", "access"},
      {"/ro/req.php", "check_vote|PLUS|12|345", "check_vote"},
      {"/en/req.php", "trimite|1|Title", "trimite"},
      {"/en/req.php", "", "plain"},
      {"/en/req.php", "secret-looking-thing|x", "other"},
      {"/en/req.php", "ad_something_new|1", "ad_other"},
      {"/xx/req.php", "access|ORG|en_US", "other"},
      {"/en.php", "", "secure"},
      {"/fr/data/12.mp3", "", "joke_audio"},
      {"/radio/live.mp3", "", "radio"},
      {"/graph/v2.11/me", "", "graph"},
      {"/desk/act", "", "desk"},
      {"/app/index.html", "", "web_app"},
      {"/metrics", "", "metrics"},
      {"/", "", "other"},
  };
  for (const auto& c : cases) EXPECT_EQ(request_command(c.path, c.params), c.want) << c.path << " " << c.params;
}

TEST(RequestLog, OneJsonObjectWithTheFieldsAndControlsCleaned) {
  LogEntry e;
  e.time_ms = 1700000000123;
  e.request_id = "ab-1";
  e.channel = "https";
  e.method = "POST";
  // Written raw, this line break would start a second, made-up log record. It is expected back as
  // a question mark, while the quotes survive because JSON escapes them.
  e.path = "/en/req.php\n{\"forged\":1}";
  e.command = "access";
  e.status = 200;
  e.duration_ms = 1.23456;
  e.client = "203.0.113.9";
  e.edition = "EN";
  std::string line = json_log_line(e);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  auto j = nlohmann::json::parse(line);
  // 1700000000123 ms split into 1700000000 s, which is 22:13:20, and 123 ms.
  EXPECT_EQ(j["time"], "2023-11-14T22:13:20.123Z");
  EXPECT_EQ(j["level"], "info");
  EXPECT_EQ(j["request_id"], "ab-1");
  EXPECT_EQ(j["command"], "access");
  EXPECT_EQ(j["status"], 200);
  // Cut to three decimals, not rounded: 1.23456 would round to 1.235.
  EXPECT_DOUBLE_EQ(j["duration_ms"].get<double>(), 1.234);
  EXPECT_EQ(j["client"], "203.0.113.9");
  EXPECT_EQ(j["path"], "/en/req.php?{\"forged\":1}");
  // The byte 0xff is not valid UTF-8 and parse throws on it, so getting past this line shows that
  // the event text was made valid first.
  auto ev = nlohmann::json::parse(json_event_line(0, "error", "bad \xff byte\r\n"));
  EXPECT_EQ(ev["level"], "error");

  struct Case {
    // An id handed over by a front is kept when it fits the accepted form; spaces, quotes, an
    // empty text or 65 characters bring a newly made one instead.
    std::string from_front;
    bool kept;
  } cases[] = {{"req-42_a", true}, {"", false}, {"has space", false}, {"x\"y", false}, {std::string(65, 'a'), false}};
  for (const auto& c : cases) EXPECT_EQ(request_id(c.from_front) == c.from_front, c.kept) << c.from_front;
  // Two made-up ids in a row must differ, or log lines could not be told apart.
  EXPECT_NE(request_id(""), request_id(""));
}

TEST(IcecastListeners, ReadsTheMountsCountFromOneOrManySources) {
  // Icecast's status holds a single object under "source" for one mount and an array for several,
  // so both shapes are covered.
  const char* one = R"({"icestats":{"source":{"listenurl":"http://127.0.0.1:8000/live.mp3","listeners":4}}})";
  const char* many = R"({"icestats":{"source":[{"listenurl":"http://h:8000/other.mp3","listeners":9},)"
                     R"({"listenurl":"http://h:8000/live.mp3","listeners":0}]}})";
  struct Case {
    const char* json;
    // The optional keeps "nobody is listening" apart from "not known". In the array the live mount
    // yields its own 0, not the other mount's 9, while a missing mount, a count written as a
    // string or unreadable text yields nullopt.
    std::optional<long> want;
  } cases[] = {
      {one, 4},
      {many, 0},
      {R"({"icestats":{"source":{"listenurl":"http://h/else.mp3","listeners":4}}})", std::nullopt},
      {R"({"icestats":{}})", std::nullopt},  // no source on air
      {R"({"icestats":{"source":{"listenurl":"http://h/live.mp3","listeners":"4"}}})", std::nullopt},
      {"not json", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(listeners_in_status(c.json, "/live.mp3"), c.want) << c.json;
}

class Observe : public ServerFixture {
 protected:
  // The same server, logging (stderr is captured from here on).
  void logging_server() {
    // The running server stops before a new one opens the same database and media directory;
    // talk_to then turns the fixture to the new one.
    server_->stop();
    ::testing::internal::CaptureStderr();
    server_ = start_for_test(dir_ + "/jokes.sqlite", dir_ + "/media", cert_, key_, true, settings());
    talk_to(*server_);
  }
  double metric(const std::string& text, const std::string& series) {
    std::istringstream in(text);
    std::string line;
    // The added space makes the series match whole, labels included, so a longer name with the
    // same beginning is passed over. A missing series gives -1, which none of the expected values
    // equals.
    while (std::getline(in, line))
      if (line.rfind(series + " ", 0) == 0) return std::stod(line.substr(series.size() + 1));
    return -1;
  }
};

TEST_F(Observe, AFullProtocolRunLogsJsonLinesWithoutAnySecretOrToken) {
  logging_server();
  add_joke("EN", "Logged joke");
  TestUser u = verified_user("Ana Pop");
  int64_t joke = server_->storage().published("EN")[0].id;
  EXPECT_EQ(command("check_vote|PLUS|" + std::to_string(joke) + "|" + u.session, u.normal(), u.installation),
            "check_vote|PLUS|voted");
  auto me = http_->Get(("/graph/v2.11/me?fields=name&access_token=" + u.token).c_str());
  EXPECT_EQ(me->status, 200);
  std::string inst, session;
  access("EN", inst, session);
  upload(trimite_command(session, "Held one", "EN", 3, inst, "Anonym"), zlib_compress(wav_of(tone_take(3))));
  const std::string desk_password = "desk password for the log test";
  server_->storage().set_moderator("Mo", hash_password(desk_password, PasswordCost::light));
  httplib::SSLClient tls("127.0.0.1", server_->tls_port());
  tls.enable_server_certificate_verification(false);
  auto signed_in = tls.Post("/desk/sign-in", httplib::Params{{"name", "Mo"}, {"password", desk_password}});
  ASSERT_TRUE(signed_in);
  std::string cookie = signed_in->get_header_value("Set-Cookie");
  // The session token is the 64 characters after the first equals sign.
  std::string desk_token = cookie.substr(cookie.find('=') + 1, 64);
  // The page is fetched for its CSRF token, so that this value too can be searched for in the log.
  auto page = tls.Get("/desk/", {{"Cookie", "jr_desk=" + desk_token}});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page->body, m, std::regex("name=\"csrf\" value=\"([0-9a-f]{64})\"")));
  std::string csrf = m[1].str();
  // Stopped before the capture ends, so that the server's last lines are in the text.
  server_->stop();
  std::string log = ::testing::internal::GetCapturedStderr();

  // On failure only the first six characters are printed, which keeps the whole secret out of the
  // test output.
  for (const std::string& secret : {std::string(kTestUserSecret), u.token, desk_password, desk_token, csrf})
    EXPECT_EQ(log.find(secret), std::string::npos) << "a secret in the log: " << secret.substr(0, 6) << "...";
  std::istringstream in(log);
  std::string line;
  int requests = 0;
  std::set<std::string> commands;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != '{') continue;  // the start and stop notes
    auto j = nlohmann::json::parse(line);          // throws on a line that is not JSON
    // Event lines have no status and are not counted as requests.
    if (!j.contains("status")) continue;
    ++requests;
    for (const char* field : {"time", "level", "request_id", "command", "status", "duration_ms", "client"})
      EXPECT_TRUE(j.contains(field)) << field << " in " << line;
    EXPECT_EQ(j["client"], "127.0.0.1");
    commands.insert(j["command"].get<std::string>());
  }
  // The loop above would pass on an empty log; this count and the set of commands prove that
  // requests were logged.
  EXPECT_GE(requests, 9);
  for (const char* c : {"access", "check_vote", "trimite", "secure", "graph", "desk"})
    EXPECT_TRUE(commands.count(c)) << c;
}

TEST_F(Observe, MetricsCountRequestsAndHeldUploadsAndAnswerOnlyThisMachineOrTheToken) {
  std::string inst, session;
  access("EN", inst, session);
  // The second call passes the installation from the first, and both count under the same label.
  access("EN", inst, session, inst);
  // An unknown command still answers 200, so it is counted as "other" with that status.
  command("no_such_command|1");
  upload(trimite_command(session, "Held one", "EN", 3, inst, "Anonym"), zlib_compress(wav_of(tone_take(3))));
  auto res = http_->Get("/metrics");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
  const std::string& t = res->body;
  EXPECT_EQ(metric(t, "joke_server_requests_total{command=\"access\",status=\"200\"}"), 2);
  EXPECT_EQ(metric(t, "joke_server_requests_total{command=\"other\",status=\"200\"}"), 1);
  EXPECT_EQ(metric(t, "joke_server_requests_total{command=\"trimite\",status=\"200\"}"), 1);
  EXPECT_EQ(metric(t, "joke_server_request_duration_seconds_count{command=\"access\"}"), 2);
  // Histogram buckets are cumulative, so the +Inf bucket has to equal the count above.
  EXPECT_EQ(metric(t, "joke_server_request_duration_seconds_bucket{command=\"access\",le=\"+Inf\"}"), 2);
  EXPECT_EQ(metric(t, "joke_server_uploads_held"), 1);
  EXPECT_EQ(metric(t, "joke_server_database_up"), 1);
  EXPECT_GE(metric(t, "joke_server_connections_open"), 1);
  EXPECT_EQ(metric(t, "joke_server_radio_listeners"), 0);
  EXPECT_GE(metric(t, "joke_server_cache_rebuilds_total"), 1);

  // A client relayed by a front (or any other machine) is refused without the token.
  auto relayed = http_->Get("/metrics", {{"X-Forwarded-For", "203.0.113.9"}});
  EXPECT_EQ(relayed->status, 403);
  EXPECT_EQ(relayed->body.find("joke_server"), std::string::npos);
  ServeOptions o;
  o.port = 0;
  o.tls_port = 0;
  o.db_path = dir_ + "/jokes.sqlite";
  o.media_dir = dir_ + "/media";
  o.log_requests = false;
  o.metrics_token = "a-metrics-token-for-tests";
  JokeServer with_token(o);
  with_token.start();
  httplib::Client c("127.0.0.1", with_token.port());
  // Each request carries a forwarded address, so loopback does not let it in and the token alone
  // decides. The second row is one character short, which rules out a match by prefix.
  struct Case {
    const char* authorization;
    int want;
  } cases[] = {{"Bearer a-metrics-token-for-tests", 200}, {"Bearer a-metrics-token-for-test", 403}, {"", 403}};
  for (const auto& k : cases) {
    httplib::Headers h = {{"X-Forwarded-For", "203.0.113.9"}};
    // An empty text means no Authorization header, not an empty one.
    if (*k.authorization) h.emplace("Authorization", k.authorization);
    EXPECT_EQ(c.Get("/metrics", h)->status, k.want) << k.authorization;
  }
  with_token.stop();
}

}  // namespace
}  // namespace jr::server::test

// The cluster of deploy/ end to end: deploy/local-cluster starts PostgreSQL with its replica,
// Icecast with its source, two joke-servers and nginx on loopback ports; then the app's protocol
// runs through nginx (plain and TLS), only nginx names the client, a joke published through one
// joke-server is listed by the other, where its listens and votes show at once, the radio plays
// from Icecast through nginx, the replica follows, and killing a joke-server in the middle of a
// load of votes and uploads loses none that was acknowledged. Then the faults, on the same
// cluster: the radio falls back to the station loop and back without cutting a listener; every
// service killed in turn under load is started again by the supervisor and clients carry on with
// no hand; the primary stopped gives the app db_error through PgBouncer and heals when it starts;
// last, the primary is killed and the replica promoted, and no acknowledged write is lost. Run by
// tools/test.d/30-cluster.sh; skipped when an engine is missing, unless JR_REQUIRE_SERVICES is set.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "server/base/text_fields.h"
#include "server/storage/pg/pg_connection.h"
#include "support/server_fixture.h"
#include "support/takes.h"

namespace jr::server::test {
namespace {

namespace fs = std::filesystem;

// Splits each line at its first "=", so a value may itself contain one, as a database URI can.
// Lines without "=" are skipped, a repeated key keeps its last value, and a file that cannot be
// opened gives an empty map.
std::map<std::string, std::string> read_env_file(const std::string& path) {
  std::map<std::string, std::string> out;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string v = line.substr(eq + 1);
    // The length check keeps a lone quote, which is both front and back, from passing as a pair.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    out[line.substr(0, eq)] = v;
  }
  return out;
}

// Returns the reason the cluster cannot run here, or an empty string when the engines looked for
// are in place.
std::string missing_engine() {
  for (const char* p : {"/usr/bin/icecast2", "/usr/sbin/nginx", "/usr/bin/curl"})
    if (!fs::exists(p)) return std::string(p) + " is not installed";
  bool pg = false;
  // With an error code passed in, a missing PostgreSQL folder gives an empty iteration instead of
  // an exception, so pg simply stays false.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
    pg = pg || fs::exists(e.path() / "bin/initdb");
  return pg ? "" : "PostgreSQL is not installed";
}

struct Cluster {
  std::string dir;
  std::map<std::string, std::string> env;
  std::vector<int> server_ports;
  std::string failure;
};

// Asks until the answer is true or the limit passes (a generous bound, not a measurement).
template <typename F>
bool eventually(F ask, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (ask()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The output of a command run by the shell (the command is made here, from test constants).
std::string shell_output(const std::string& command) {
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
  }
  return out;
}

// One cluster serves the whole suite, so tests see the jokes and votes left by earlier ones. It
// lives from SetUpTestSuite to TearDownTestSuite.
Cluster* g_cluster = nullptr;

class ClusterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_cluster = new Cluster;
    if (std::string why = missing_engine(); !why.empty()) {
      g_cluster->failure = why;
      return;
    }
    char tmpl[] = "/tmp/jr-cluster-test-XXXXXX";
    g_cluster->dir = mkdtemp(tmpl);
    std::string cmd = std::string("'") + JR_SOURCE_DIR + "/deploy/local-cluster' --detach --servers 2 --per-edition 6" +
                      " --test-users 'Nina Nginx,Paul Publisher,Rita Replica,Load User 0,Load User 1,Load User 2,Load "
                      "User 3,Fault User 0,"
                      "Fault User 1,Fault User 2'" +
                      " --build '" + JR_BUILD_DIR + "' --dir '" + g_cluster->dir + "' >'" + g_cluster->dir +
                      "/start.log' 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      std::ifstream log(g_cluster->dir + "/start.log");
      g_cluster->failure = "deploy/local-cluster failed: " + std::string(std::istreambuf_iterator<char>(log), {});
      return;
    }
    g_cluster->env = read_env_file(g_cluster->dir + "/cluster.env");
    for (const auto& p : split_fields(g_cluster->env["JR_SERVER_PORTS"], ' '))
      if (!p.empty()) g_cluster->server_ports.push_back(std::stoi(p));
  }
  static void TearDownTestSuite() {
    if (!g_cluster->dir.empty()) {
      std::string stop =
          std::string("'") + JR_SOURCE_DIR + "/deploy/local-cluster' stop '" + g_cluster->dir + "' >/dev/null 2>&1";
      if (std::system(stop.c_str()) != 0) std::cerr << "cluster test: stopping the cluster failed\n";
      std::error_code ec;
      fs::remove_all(g_cluster->dir, ec);
    }
    delete g_cluster;
    g_cluster = nullptr;
  }
  void SetUp() override {
    if (!g_cluster->failure.empty() && (services_required_here() || g_cluster->failure.find("failed") == 0))
      FAIL() << g_cluster->failure;
    if (!g_cluster->failure.empty()) GTEST_SKIP() << g_cluster->failure;
  }
  static bool services_required_here() {
    const char* v = std::getenv("JR_REQUIRE_SERVICES");
    return v && *v && std::string(v) != "0";
  }

  static std::string env(const std::string& k) { return g_cluster->env[k]; }
  // The front (nginx) or one joke-server directly.
  static std::unique_ptr<httplib::Client> front() { return client(env("JR_HTTP_URL")); }
  static std::unique_ptr<httplib::Client> server(size_t n) {
    return client("http://127.0.0.1:" + std::to_string(g_cluster->server_ports.at(n)));
  }
  static std::unique_ptr<httplib::Client> client(const std::string& url) {
    auto c = std::make_unique<httplib::Client>(url);
    c->set_connection_timeout(5, 0);
    c->set_read_timeout(20, 0);
    return c;
  }
  static std::string command(httplib::Client& c, const std::string& params, const std::string& identity = kNoLogin,
                             const std::string& installation = "NaN", const std::string& country = "EN") {
    httplib::Params form = {{"params", params},      {"fb_response", identity}, {"main_session_id", installation},
                            {"platform", "ANDROID"}, {"version", "A_34"},       {"country", country}};
    auto res = c.Post("/en/req.php", form);
    return res && res->status == 200 ? res->body : "";
  }
  // Graph login, access and the secure request, all through nginx.
  static TestUser verified_user(const std::string& name) {
    TestUser u;
    auto c = front();
    std::ifstream f(env("JR_TEST_USER_SECRET_FILE"));
    std::string secret;
    std::getline(f, secret);
    auto res = c->Post("/graph/local/login", httplib::Params{{"name", name}, {"secret", secret}});
    if (!res || res->status != 200) {
      ADD_FAILURE() << "graph login through nginx failed";
      return u;
    }
    auto j = nlohmann::json::parse(res->body);
    u.user_id = j.at("user_id").get<std::string>();
    u.token = j.at("access_token").get<std::string>();
    ListReply r = parse_list_reply(command(*c, "access|ORG|en_US", u.normal()));
    u.session = u.installation = r.session;
    httplib::Client tls(env("JR_HTTPS_URL"));
    tls.set_ca_cert_path(env("JR_CA").c_str());
    tls.enable_server_certificate_verification(true);
    auto sec = tls.Post("/en.php",
                        httplib::Params{{"fb_response", u.user_id + "|" + u.token + "|FB"}, {"session_id", u.session}});
    EXPECT_TRUE(sec && sec->body == "secure_completed") << (sec ? sec->body : httplib::to_string(sec.error()));
    return u;
  }
  static std::string upload_body() {
    static const std::string body = zlib_compress(wav_of(tone_take(2.5)));
    return body;
  }
  // A program the supervisor runs: its process id (0 when it runs none) and whether it is up.
  static std::string supervisor(const std::string& args) {
    return shell_output("supervisorctl -c '" + env("JR_SUPERVISOR_CONF") + "' " + args + " 2>&1");
  }
  static pid_t pid_of(const std::string& program) {
    std::string out = supervisor("pid " + program);
    return static_cast<pid_t>(std::atol(out.c_str()));
  }
  static bool running(const std::string& program) {
    return supervisor("status " + program).find("RUNNING") != std::string::npos;
  }
  // Listeners per Icecast mount, from its status page.
  static std::map<std::string, int> icecast_listeners() {
    std::map<std::string, int> out;
    auto res = client(env("JR_ICECAST_URL"))->Get("/status-json.xsl");
    if (!res || res->status != 200) return out;
    auto j = nlohmann::json::parse(res->body, nullptr, false);
    if (j.is_discarded() || !j.contains("icestats") || !j["icestats"].contains("source")) return out;
    auto sources = j["icestats"]["source"];
    if (!sources.is_array()) sources = nlohmann::json::array({sources});
    for (const auto& src : sources) {
      std::string url = src.value("listenurl", "");
      out[url.substr(url.rfind('/'))] = src.value("listeners", 0);
    }
    return out;
  }
  // The list once the front answers with one (a server may still be waiting out its reconnect
  // backoff when a fault has just healed).
  static ListReply list_when_served() {
    ListReply r;
    eventually(
        [&] {
          r = parse_list_reply(command(*front(), "access|ORG|en_US", kNoLogin, checker()));
          return r.ok;
        },
        std::chrono::seconds(30));
    return r;
  }
  // One returning installation for the checks, so they do not spend the address's allowance of
  // new installations (counted for every server together).
  static std::string checker() {
    static std::string installation = parse_list_reply(command(*front(), "access|ORG|en_US")).session;
    return installation;
  }
  static bool front_serves() {
    ListReply r = parse_list_reply(command(*front(), "access|ORG|en_US", kNoLogin, checker()));
    return r.ok && !r.jokes.empty();
  }
  static bool radio_plays() {
    auto c = front();
    c->set_read_timeout(3, 0);
    size_t got = 0;
    c->Get("/radio/live.mp3", [&](const char*, size_t n) {
      got += n;
      return got < 8000;
    });
    return got >= 8000;
  }
  static bool prometheus_ready() {
    auto res = client(env("JR_PROMETHEUS_URL"))->Get("/-/ready");
    return res && res->status == 200;
  }
  static httplib::Result upload(httplib::Client& c, const TestUser& u, const std::string& title) {
    return c.Post(
        ("/en/req.php?params=" + url_encode(trimite_command(u.session, title, "EN", 3, u.installation, u.normal())))
            .c_str(),
        upload_body(), "application/octet-stream");
  }
};

TEST_F(ClusterTest, TheProtocolPassesThroughNginx) {
  auto c = front();
  auto welcome = split_fields(command(*c, "welcome|", kNoLogin, "NaN", "NA"));
  ASSERT_EQ(welcome.size(), 3u);
  EXPECT_EQ(welcome[0], "welcome");
  EXPECT_NE(welcome[1].find("EN,6"), std::string::npos) << welcome[1];
  ListReply r = parse_list_reply(command(*c, "access|ORG|en_US"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.jokes.size(), 6u);
  EXPECT_EQ(r.stream, env("JR_RADIO_URL"));
  SearchReply all = parse_search_reply(command(*c, "search||ALL"));
  EXPECT_TRUE(all.ok);
  EXPECT_EQ(all.jokes.size(), 6u);
  // The joke files and the web app come from disk.
  std::string id = r.jokes[0][0].substr(r.jokes[0][0].find('.') + 1);
  auto mp3 = c->Get(("/en/data/" + id + ".mp3").c_str());
  ASSERT_TRUE(mp3);
  EXPECT_EQ(mp3->status, 200);
  EXPECT_EQ(mp3->get_header_value("Content-Type"), "audio/mpeg");
  auto app = c->Get("/app/");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->status, 200);
  // A file the web build packed beside itself goes out packed to a client that takes gzip, and
  // as it is to one that does not.
  const auto webapp = std::filesystem::path(env("JR_SUPERVISOR_CONF")).parent_path().parent_path() / "webapp";
  std::ofstream(webapp / "probe.js") << "let plain = 1;";
  std::ofstream(webapp / "probe.js.gz") << "the packed twin";
  c->set_decompress(false);
  auto packed = c->Get("/app/probe.js", httplib::Headers{{"Accept-Encoding", "gzip"}});
  auto as_is = c->Get("/app/probe.js", httplib::Headers{{"Accept-Encoding", "identity"}});
  c->set_decompress(true);
  ASSERT_TRUE(packed && as_is);
  EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
  EXPECT_EQ(packed->body, "the packed twin");
  EXPECT_EQ(as_is->body, "let plain = 1;");
  // The secure endpoint only over TLS; a vote of a verified user counts.
  auto plain = c->Post("/en.php", httplib::Params{{"fb_response", "1|2|FB"}, {"session_id", "1"}});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 403);
  TestUser u = verified_user("Nina Nginx");
  EXPECT_EQ(command(*c, "check_vote|PLUS|" + id + "|" + u.session, u.normal(), u.installation),
            "check_vote|PLUS|voted");
}

// The joke-servers take nginx's word on the client (its address, and that it came over HTTPS)
// only from their sockets, in a folder no other user may open: a process on this host that
// sends the same headers to a joke-server's port is not believed.
TEST_F(ClusterTest, OnlyTheFrontNamesTheClient) {
  httplib::Client tls(env("JR_HTTPS_URL"));
  tls.set_ca_cert_path(env("JR_CA").c_str());
  tls.enable_server_certificate_verification(true);
  auto desk = tls.Get("/desk/");
  ASSERT_TRUE(desk);
  EXPECT_EQ(desk->status, 200) << "nginx's HTTPS is the desk's channel";
  const httplib::Headers forged = {
      {"X-Forwarded-For", "203.0.113.7"}, {"X-Real-IP", "203.0.113.7"}, {"X-Forwarded-Proto", "https"}};
  for (size_t n = 0; n < g_cluster->server_ports.size(); ++n) {
    auto direct = server(n)->Get("/desk/", forged);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->status, 403) << "joke-server " << n + 1 << " believed a forged front";
  }
  EXPECT_EQ(fs::status(g_cluster->dir + "/front").permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
}

TEST_F(ClusterTest, AJokePublishedThroughOneServerIsListedByTheOther) {
  TestUser u = verified_user("Paul Publisher");
  auto first = server(0), second = server(1);
  auto res = upload(*first, u, "Published on the first");
  ASSERT_TRUE(res);
  ASSERT_TRUE(parse_list_reply(res->body).ok) << res->body.substr(0, 200);
  ListReply r = parse_list_reply(command(*second, "access|ORG|en_US"));
  ASSERT_TRUE(r.ok);
  // The newest joke stands last in the list, here and in the checks below.
  EXPECT_EQ(r.jokes.back()[1], "Published on the first");
  // Its file is in the shared media folder, so nginx serves it.
  std::string id = r.jokes.back()[0].substr(r.jokes.back()[0].find('.') + 1);
  auto mp3 = front()->Get(("/en/data/" + id + ".mp3").c_str());
  ASSERT_TRUE(mp3);
  EXPECT_EQ(mp3->status, 200);
  // A listen and a vote taken by the first show in the second's very next reply.
  EXPECT_EQ(command(*first, "click_play|" + id + "|", u.normal(), u.installation), "ok");
  EXPECT_EQ(command(*first, "check_vote|PLUS|" + id + "|" + u.session, u.normal(), u.installation),
            "check_vote|PLUS|voted");
  // Asked with the teller's own identity, because the voted field is checked for this user's vote.
  // There is no wait or retry: a second server that caught up only after a delay would fail.
  ListReply again = parse_list_reply(command(*second, "access|ORG|en_US", u.normal(), u.installation));
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.jokes.back()[6], "1");  // listens
  EXPECT_EQ(again.jokes.back()[9], "1");  // votes plus
  EXPECT_EQ(again.voted, id + ",");
}

TEST_F(ClusterTest, TheRadioPlaysFromIcecastThroughNginx) {
  auto c = front();
  std::string got;
  c->set_read_timeout(5, 0);
  // A live stream has no end, so the receiver returns false at 20000 bytes to cut it off. That
  // ends the request early, which is why the size is checked and not the result of Get.
  c->Get("/radio/live.mp3", [&](const char* data, size_t n) {
    got.append(data, n);
    return got.size() < 20000;
  });
  ASSERT_GE(got.size(), 20000u);
  // MPEG audio frames: a sync word (11 set bits) appears within the first frames.
  bool sync = false;
  // The connection may join in the middle of a frame, so the sync word is searched for and not
  // expected at byte 0. For the bytes FF FB, FF gives eight set bits and FB & E0 = E0 gives the
  // other three.
  for (size_t i = 0; i + 1 < 4000 && !sync; ++i)
    sync = static_cast<unsigned char>(got[i]) == 0xFF && (static_cast<unsigned char>(got[i + 1]) & 0xE0) == 0xE0;
  EXPECT_TRUE(sync);
  auto status = client(env("JR_ICECAST_URL"))->Get("/status-json.xsl");
  ASSERT_TRUE(status);
  EXPECT_NE(status->body.find("/live.mp3"), std::string::npos);
}

TEST_F(ClusterTest, TheReplicaStreamsThePrimarysWrites) {
  // libpq takes passwords from the file this variable names, so it must be set before the
  // connections open.
  setenv("PGPASSFILE", env("JR_PGPASSFILE").c_str(), 1);
  PgConnection primary(env("JR_DB_URI")), replica(env("JR_REPLICA_URI"));
  auto one = [](SqlConnection& c, const char* sql) {
    Query q(c, sql);
    return q.row() ? q.text(0) : std::string();
  };
  // PostgreSQL answers "t" on a standby and "f" on a primary, which proves that the two URIs reach
  // different roles.
  EXPECT_EQ(one(replica, "SELECT pg_is_in_recovery()"), "t");
  EXPECT_EQ(one(primary, "SELECT pg_is_in_recovery()"), "f");
  TestUser u = verified_user("Rita Replica");
  auto res = upload(*front(), u, "Seen on the replica");
  ASSERT_TRUE(res);
  std::string on_primary = one(primary, "SELECT COUNT(*) FROM jokes"), on_replica;
  // Replication lags a little, so the count is polled for up to 200 × 50 ms = 10 s. on_replica
  // starts empty, so the replica is asked at least once.
  for (int i = 0; i < 200 && on_replica != on_primary; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    on_replica = one(replica, "SELECT COUNT(*) FROM jokes");
  }
  EXPECT_EQ(on_replica, on_primary);
}

// Last: it kills the first joke-server.
TEST_F(ClusterTest, KillingAServerMidLoadLosesNoAcknowledgedVoteOrUpload) {
  ListReply list = parse_list_reply(command(*front(), "access|ORG|en_US"));
  ASSERT_TRUE(list.ok);
  std::vector<std::string> jokes;
  for (const auto& j : list.jokes) jokes.push_back(j[0].substr(j[0].find('.') + 1));
  std::vector<TestUser> users;
  for (int i = 0; i < 4; ++i) users.push_back(verified_user("Load User " + std::to_string(i)));

  std::mutex m;
  std::map<std::string, int> acked_votes;  // joke id -> acknowledged plus votes
  std::set<std::string> acked_uploads;
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < users.size(); ++t) {
    threads.emplace_back([&, t] {
      auto c = front();
      const TestUser& u = users[t];
      for (size_t k = 0; k < jokes.size(); ++k) {
        std::string reply = command(*c, "check_vote|PLUS|" + jokes[k] + "|" + u.session, u.normal(), u.installation);
        std::string title = "Load " + std::to_string(t) + "-" + std::to_string(k);
        auto res = upload(*c, u, title);
        std::lock_guard lock(m);
        if (reply == "check_vote|PLUS|voted") ++acked_votes[jokes[k]];
        if (res && res->status == 200 && parse_list_reply(res->body).ok) acked_uploads.insert(title);
        ++done;
      }
    });
  }
  while (done < 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(kill(pid_of("joke-server-1"), SIGKILL), 0);
  for (auto& th : threads) th.join();

  // Most of the load was acknowledged (nginx moved on to the living server)...
  EXPECT_GT(acked_uploads.size(), users.size() * jokes.size() / 2);
  // ...and every acknowledged write is in the list the living server gives out.
  ListReply after = parse_list_reply(command(*server(1), "access|ORG|en_US"));
  ASSERT_TRUE(after.ok);
  std::map<std::string, int64_t> plus;
  std::set<std::string> titles;
  for (const auto& j : after.jokes) {
    plus[j[0].substr(j[0].find('.') + 1)] = std::stoll(j[9]);
    titles.insert(j[1]);
  }
  for (const auto& [id, n] : acked_votes) EXPECT_GE(plus[id], n) << "joke " << id;
  for (const auto& t : acked_uploads) EXPECT_TRUE(titles.count(t)) << t;
}

// The servers reach PostgreSQL through PgBouncer in transaction mode: under a load that has them
// hold more connections than its pool, the database sees no more than the pool's connections.
TEST_F(ClusterTest, ManyPooledConnectionsOfTheServersUseFewDatabaseConnections) {
  const std::string psql = "PGPASSFILE='" + env("JR_PGPASSFILE") + "' psql -qAt -h 127.0.0.1 -U jr ";
  auto number = [](const std::string& s) { return std::atoi(s.c_str()); };
  auto database_connections = [&] {
    return number(shell_output(psql + "-p " + env("JR_PG_PORT") +
                               " -d postgres -c \"SELECT count(*) FROM pg_stat_activity WHERE usename = 'jokes'\""));
  };
  auto server_clients = [&] {  // the servers' connections to PgBouncer: established, to its port
    std::ifstream tcp("/proc/net/tcp");
    char port[8];
    std::snprintf(port, sizeof port, ":%04X", static_cast<unsigned>(std::stoi(env("JR_PGBOUNCER_PORT"))));
    std::string line;
    int n = 0;
    while (std::getline(tcp, line)) {
      std::istringstream f(line);
      std::string slot, local, remote, state;
      f >> slot >> local >> remote >> state;
      if (local.size() > 5 && local.substr(local.size() - 5) == port && state == "01") ++n;
    }
    return n;
  };
  const int pool = std::stoi(env("JR_PGBOUNCER_POOL"));
  std::atomic<bool> stop{false};
  std::atomic<int> served{0};
  std::vector<std::thread> load;
  for (int t = 0; t < 32; ++t)
    load.emplace_back([&] {
      auto c = front();
      while (!stop)
        if (parse_list_reply(command(*c, "access|ORG|en_US", kNoLogin, checker())).ok) ++served;
    });
  int most = 0;
  bool more_clients = eventually(
      [&] {
        most = std::max(most, database_connections());
        return server_clients() > pool;
      },
      std::chrono::seconds(20));
  most = std::max(most, database_connections());
  stop = true;
  for (auto& th : load) th.join();
  EXPECT_TRUE(more_clients) << "the servers never held more than " << pool << " connections";
  EXPECT_GT(served.load(), 0);
  EXPECT_GT(most, 0);
  EXPECT_LE(most, pool) << "PgBouncer let through more database connections than its pool";
}

// A load of listens and uploads through the front from its own threads, counting what was
// acknowledged, until it is stopped; then everything acknowledged must be in the list.
class Load {
 public:
  Load(std::vector<TestUser> users, std::vector<std::string> jokes, std::function<std::string()> url)
      : users_(std::move(users)), jokes_(std::move(jokes)), url_(std::move(url)) {
    for (size_t t = 0; t < users_.size(); ++t) threads_.emplace_back([this, t] { run(t); });
  }
  ~Load() { stop(); }
  void stop() {
    stop_ = true;
    for (auto& th : threads_)
      if (th.joinable()) th.join();
  }
  int acknowledged() const { return acked_.load(); }
  // Every acknowledged listen and upload, checked against a list reply.
  void expect_all_in(const ListReply& after) const {
    std::map<std::string, int64_t> listens;
    std::set<std::string> titles;
    for (const auto& j : after.jokes) {
      listens[j[0].substr(j[0].find('.') + 1)] = std::stoll(j[6]);
      titles.insert(j[1]);
    }
    std::lock_guard lock(m_);
    for (const auto& [id, n] : listens_) EXPECT_GE(listens[id], n) << "listens of joke " << id;
    for (const auto& t : uploads_) EXPECT_TRUE(titles.count(t)) << "acknowledged upload " << t << " is lost";
    EXPECT_EQ(wrong_last_, std::vector<std::string>{}) << "upload replies that did not end with their own joke";
  }

 private:
  void run(size_t t) {
    auto c = std::make_unique<httplib::Client>(url_());
    c->set_connection_timeout(2, 0);
    c->set_read_timeout(20, 0);
    const TestUser& u = users_[t];
    for (int k = 0; !stop_; ++k) {
      const std::string& joke = jokes_[static_cast<size_t>(k) % jokes_.size()];
      if (post_command(*c, "click_play|" + joke + "|", u) == "ok") {
        std::lock_guard lock(m_);
        ++listens_[joke];
        ++acked_;
      }
      if (k % 6 != 0) continue;
      std::string title = "Fault " + std::to_string(t) + "-" + std::to_string(k);
      auto res = c->Post(
          ("/en/req.php?params=" + url_encode(trimite_command(u.session, title, "EN", 3, u.installation, u.normal())))
              .c_str(),
          body(), "application/octet-stream");
      ListReply r = res && res->status == 200 ? parse_list_reply(res->body) : ListReply{};
      if (!r.ok || r.jokes.empty()) continue;
      std::lock_guard lock(m_);
      uploads_.insert(title);
      ++acked_;
      if (r.jokes.back()[1] != title) wrong_last_.push_back(title);
    }
  }
  static std::string post_command(httplib::Client& c, const std::string& params, const TestUser& u) {
    httplib::Params form = {{"params", params},      {"fb_response", u.normal()}, {"main_session_id", u.installation},
                            {"platform", "ANDROID"}, {"version", "A_34"},         {"country", "EN"}};
    auto res = c.Post("/en/req.php", form);
    return res && res->status == 200 ? res->body : "";
  }
  static const std::string& body() {
    static const std::string b = zlib_compress(wav_of(tone_take(2.5)));
    return b;
  }
  std::vector<TestUser> users_;
  std::vector<std::string> jokes_;
  std::function<std::string()> url_;
  std::atomic<bool> stop_{false};
  std::atomic<int> acked_{0};
  mutable std::mutex m_;
  std::map<std::string, int> listens_;
  std::set<std::string> uploads_;
  std::vector<std::string> wrong_last_;
  std::vector<std::thread> threads_;
};

TEST_F(ClusterTest, TheRadioFallsBackToTheStationLoopAndBackWithoutCuttingAListener) {
  std::atomic<size_t> got{0};
  std::atomic<bool> done{false}, cut{false};
  std::thread listener([&] {
    auto c = front();
    c->set_read_timeout(10, 0);
    c->Get("/radio/live.mp3", [&](const char*, size_t n) {
      got += n;
      return !done.load();
    });
    cut = !done.load();  // the stream ended before the test let it go
  });
  ASSERT_TRUE(eventually([&] { return got > 16000; }, std::chrono::seconds(20)));
  ASSERT_TRUE(eventually([&] { return icecast_listeners()["/live.mp3"] >= 1; }, std::chrono::seconds(20)));
  supervisor("stop radio-source");
  // The listener moves to the loop and keeps hearing it.
  EXPECT_TRUE(eventually([&] { return icecast_listeners()["/loop.mp3"] >= 1; }, std::chrono::seconds(20)));
  size_t at_loop = got;
  EXPECT_TRUE(eventually([&] { return got > at_loop + 16000; }, std::chrono::seconds(20)));
  supervisor("start radio-source");
  // ...and back to the live mount when its source returns.
  EXPECT_TRUE(eventually([&] { return icecast_listeners()["/live.mp3"] >= 1; }, std::chrono::seconds(20)));
  size_t back = got;
  EXPECT_TRUE(eventually([&] { return got > back + 16000; }, std::chrono::seconds(20)));
  done = true;
  listener.join();
  EXPECT_FALSE(cut) << "the listener was cut";
}

TEST_F(ClusterTest, EveryServiceKilledInTurnUnderLoadComesBackAndNoAcknowledgedWriteIsLost) {
  ListReply list = parse_list_reply(command(*front(), "access|ORG|en_US"));
  ASSERT_TRUE(list.ok);
  std::vector<std::string> jokes;
  for (const auto& j : list.jokes) jokes.push_back(j[0].substr(j[0].find('.') + 1));
  std::vector<TestUser> users;
  for (int i = 0; i < 3; ++i) users.push_back(verified_user("Fault User " + std::to_string(i)));
  Load load(users, jokes, [] { return env("JR_HTTP_URL"); });

  struct Fault {
    const char* program;
    bool (*healed)();  // the front serves again, or the radio plays, or Prometheus is ready
  };
  std::vector<Fault> faults = {{"joke-server-2", front_serves}, {"nginx", front_serves},
                               {"radio-source", radio_plays},   {"icecast", radio_plays},
                               {"pg-primary", front_serves},    {"pg-replica", front_serves},
                               {"pgbouncer-1", front_serves}};
  if (!env("JR_PROMETHEUS_URL").empty()) faults.push_back({"prometheus", prometheus_ready});
  for (const auto& f : faults) {
    const std::string program = f.program;
    pid_t before = pid_of(program);
    ASSERT_GT(before, 0) << program;
    // nginx: the master itself (the supervisor's program is the wrapper that keeps its group).
    pid_t victim = before;
    if (program == "nginx") {
      std::ifstream pid_file(g_cluster->dir + "/nginx/nginx.pid");
      pid_file >> victim;
    }
    ASSERT_EQ(kill(victim, SIGKILL), 0) << program;
    EXPECT_TRUE(eventually([&] { return pid_of(program) != before && running(program); }, std::chrono::seconds(30)))
        << program << " was not started again";
    EXPECT_TRUE(eventually(f.healed, std::chrono::seconds(30))) << "clients did not recover after " << program;
    int acked = load.acknowledged();
    EXPECT_TRUE(eventually([&] { return load.acknowledged() > acked + 3; }, std::chrono::seconds(30)))
        << "the load did not carry on after " << program;
  }
  load.stop();
  EXPECT_GT(load.acknowledged(), 50);
  ListReply after = list_when_served();
  ASSERT_TRUE(after.ok);
  load.expect_all_in(after);
}

// The database away: through nginx and PgBouncer the app gets its own reply for it (not a hang,
// not a 502), every server says it is unhealthy, and all serve again once the database is back.
TEST_F(ClusterTest, ThePrimaryStoppedGivesDbErrorThroughThePoolerAndTheServersHealWhenItStarts) {
  ASSERT_TRUE(eventually(front_serves, std::chrono::seconds(30)));
  auto health = [](size_t n) {
    auto r = server(n)->Get("/health");
    return r ? r->status : 0;
  };
  supervisor("stop pg-primary");
  ASSERT_FALSE(running("pg-primary"));
  EXPECT_TRUE(eventually([] { return command(*front(), "access|ORG|en_US", kNoLogin, checker()) == "db_error"; },
                         std::chrono::seconds(30)))
      << "an access while the database is away";
  for (size_t n = 0; n < g_cluster->server_ports.size(); ++n)
    EXPECT_TRUE(eventually([&] { return health(n) == 503; }, std::chrono::seconds(30))) << "joke-server " << n + 1;
  supervisor("start pg-primary");
  EXPECT_TRUE(eventually(front_serves, std::chrono::seconds(30))) << "the servers did not heal";
  for (size_t n = 0; n < g_cluster->server_ports.size(); ++n)
    EXPECT_TRUE(eventually([&] { return health(n) == 200; }, std::chrono::seconds(30))) << "joke-server " << n + 1;
  // The cluster as it was for the next test: a write is acknowledged again, so the synchronous
  // replica streams from the primary again.
  ListReply list = list_when_served();
  ASSERT_FALSE(list.jokes.empty());
  const std::string listen = "click_play|" + list.jokes[0][0].substr(list.jokes[0][0].find('.') + 1) + "|";
  EXPECT_TRUE(
      eventually([&] { return command(*front(), listen, kNoLogin, checker()) == "ok"; }, std::chrono::seconds(30)))
      << "no write was acknowledged after the database came back";
}

// Last: the old primary stays down.
TEST_F(ClusterTest, ThePrimaryKilledUnderLoadTheReplicaPromotedNoAcknowledgedWriteIsLost) {
  ListReply list = parse_list_reply(command(*front(), "access|ORG|en_US"));
  ASSERT_TRUE(list.ok);
  std::vector<std::string> jokes;
  for (const auto& j : list.jokes) jokes.push_back(j[0].substr(j[0].find('.') + 1));
  std::vector<TestUser> users;
  for (int i = 0; i < 3; ++i) users.push_back(verified_user("Fault User " + std::to_string(i)));
  Load load(users, jokes, [] { return env("JR_HTTP_URL"); });
  ASSERT_TRUE(eventually([&] { return load.acknowledged() > 20; }, std::chrono::seconds(30)));

  ASSERT_EQ(kill(pid_of("pg-primary"), SIGKILL), 0);
  std::string promote =
      shell_output("'" + std::string(JR_SOURCE_DIR) + "/deploy/local-cluster' promote '" + g_cluster->dir + "' 2>&1");
  EXPECT_NE(promote.find("the replica is the primary now"), std::string::npos) << promote;
  EXPECT_FALSE(running("pg-primary"));
  int acked = load.acknowledged();
  EXPECT_TRUE(eventually([&] { return load.acknowledged() > acked + 10; }, std::chrono::seconds(30)))
      << "the servers did not write to the promoted replica";
  load.stop();

  setenv("PGPASSFILE", env("JR_PGPASSFILE").c_str(), 1);
  PgConnection promoted(env("JR_REPLICA_URI"));
  Query q(promoted, "SELECT pg_is_in_recovery()");
  ASSERT_TRUE(q.row());
  EXPECT_EQ(q.text(0), "f");
  ListReply after = list_when_served();
  ASSERT_TRUE(after.ok);
  load.expect_all_in(after);
}

}  // namespace
}  // namespace jr::server::test

// Server fixture (see server_fixture.h). Each test gets its own directory, database and ports,
// so tests never share state and run in any order.
#include "support/server_fixture.h"

#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "server/base/editions.h"
#include "server/base/text_fields.h"
#include "server/graph/graph_standin.h"
#include "support/takes.h"
#include "support/test_tls.h"

namespace jr::server::test {

namespace fs = std::filesystem;

// Runs a joke server for each test in a temporary directory and talks to it over HTTP and HTTPS,
// reading its pipe-separated replies back into structs. SetUp makes the directory, certificate and
// database before the server, then talk_to opens the client that command, access and upload share.
// The parsers set ok only after the final field count matches, so an error reply or a broken
// layout comes back with ok false. Login helpers build on each other: access yields the session
// that secure then confirms.
ListReply parse_list_reply(const std::string& reply) {
  ListReply r;
  auto f = split_fields(reply);
  if (f.size() < 3) return r;
  r.name = f[0];
  r.session = f[1];
  auto t_id = parse_id(f[2]);
  if (!t_id) return r;
  size_t t = static_cast<size_t>(*t_id);
  // Jokes start at field 3 with 14 columns each, so b is the first field after them: with t = 2, b
  // = 3 + 28 = 31.
  size_t b = 3 + 14 * t;
  // Seven fields must follow the jokes, the last being the teller count, before any of them is
  // indexed.
  if (f.size() < b + 7) return r;
  for (size_t i = 0; i < t; ++i) r.jokes.emplace_back(f.begin() + 3 + 14 * i, f.begin() + 3 + 14 * (i + 1));
  r.message_kind = f[b];
  r.message_text = f[b + 1];
  r.heard = f[b + 2];
  r.voted = f[b + 3];
  r.counts = f[b + 4];
  r.stream = f[b + 5];
  auto u_id = parse_id(f[b + 6]);
  if (!u_id) return r;
  size_t u = static_cast<size_t>(*u_id);
  // Exact match, so a surplus field fails as well as a lacking one: with t = 2 and u = 1 the reply
  // has 31 + 7 + 5 + 3 = 46 fields.
  if (f.size() != b + 7 + 5 * u + 3) return r;
  for (size_t j = 0; j < u; ++j) r.tellers.emplace_back(f.begin() + b + 7 + 5 * j, f.begin() + b + 7 + 5 * (j + 1));
  r.campaign = f[b + 7 + 5 * u];
  r.counter_ref = f[b + 8 + 5 * u];
  r.counter_set = f[b + 9 + 5 * u];
  r.ok = true;
  return r;
}

SearchReply parse_search_reply(const std::string& reply) {
  SearchReply r;
  auto f = split_fields(reply);
  if (f.size() < 3 || f[0] != "search") return r;
  r.kind = f[1];
  auto t_id = parse_id(f[2]);
  if (!t_id) return r;
  size_t t = static_cast<size_t>(*t_id);
  // No trailer follows the jokes here, so zero results mean exactly 3 fields and one result 17.
  if (f.size() != 3 + 14 * t) return r;
  for (size_t i = 0; i < t; ++i) r.jokes.emplace_back(f.begin() + 3 + 14 * i, f.begin() + 3 + 14 * (i + 1));
  r.ok = true;
  return r;
}

void ServerFixture::SetUp() {
  char tmpl[] = "/tmp/jr-server-test-XXXXXX";
  // mkdtemp fills in the X's in place, which is why tmpl is a writable array and not a pointer to
  // a literal.
  char* d = mkdtemp(tmpl);
  ASSERT_NE(d, nullptr);
  dir_ = d;
  write_self_signed(dir_, cert_, key_);
  std::string db = database();
  // A fatal assertion in a called function only leaves that function, so a failure or skip has to
  // be checked here before the server starts.
  if (HasFatalFailure() || IsSkipped()) return;
  server_ = start_for_test(db, dir_ + "/media", cert_, key_, false, settings());
  talk_to(*server_);
}

ServerSettings ServerFixture::settings() {
  ServerSettings s;
  // Reads clock_offset_ at every call, so advance() moves the time of a server already running.
  // The atomic lets server threads read it meanwhile. The lambda holds this, so servers using it
  // must stop before the fixture goes away.
  s.clock = [this] { return static_cast<int64_t>(std::time(nullptr)) + clock_offset_.load(); };
  return s;
}

GraphUser ServerFixture::add_test_user(const std::string& name) {
  return server_->storage().add_test_user(make_graph_user(name, "female", ""), test_user_secret_hash(kTestUserSecret));
}

std::string ServerFixture::database() {
  return dir_ + "/jokes.sqlite";
}

void ServerFixture::talk_to(const JokeServer& server) {
  // Replaces the previous client, so requests after this call go to the given server's port.
  http_ = std::make_unique<httplib::Client>("127.0.0.1", server.port());
  http_->set_read_timeout(20, 0);
}

// Undoes SetUp backwards: the client goes first, then the server, and the directory last, once the
// server has stopped using its files. The checks cover a SetUp that ended early, and the error
// code keeps a failed removal from throwing.
void ServerFixture::TearDown() {
  http_.reset();
  if (server_) server_->stop();
  server_.reset();
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::string ServerFixture::command(const std::string& params, const std::string& fb_response,
                                   const std::string& installation, const std::string& country) {
  httplib::Params form = {{"params", params},      {"fb_response", fb_response}, {"main_session_id", installation},
                          {"platform", "ANDROID"}, {"version", "A_34"},          {"country", country}};
  auto res = http_->Post("/en/req.php", form);
  if (!res) {
    // Records a failure without ending the test; the empty string returned then parses as a reply
    // with ok false.
    ADD_FAILURE() << "request failed: " << params;
    return "";
  }
  EXPECT_EQ(res->status, 200);
  return res->body;
}

ListReply ServerFixture::access(const std::string& country, std::string& installation, std::string& session,
                                const std::string& installation_in, const std::string& fb_response) {
  ListReply r = parse_list_reply(command("access|ORG|en_US", fb_response, installation_in, country));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.name, "access");
  session = r.session;
  // A fresh installation sends "NaN" and takes the session it is given as its lasting id; a known
  // one keeps its id and only gets a new session.
  installation = installation_in == "NaN" ? r.session : installation_in;
  return r;
}

std::string ServerFixture::secure(const std::string& fb_response, const std::string& session) {
  httplib::SSLClient tls("127.0.0.1", server_->tls_port());
  // The self-signed certificate acts as its own CA, so verification can stay on.
  tls.set_ca_cert_path(cert_.c_str());
  tls.enable_server_certificate_verification(true);
  auto res = tls.Post("/en.php", httplib::Params{{"fb_response", fb_response}, {"session_id", session}});
  if (!res) {
    ADD_FAILURE() << "secure request failed: " << httplib::to_string(res.error());
    return "";
  }
  return res->body;
}

TestUser ServerFixture::verified_user(const std::string& name, const std::string& country) {
  TestUser u;
  add_test_user(name);
  auto res = http_->Post("/graph/local/login", httplib::Params{{"name", name}, {"secret", kTestUserSecret}});
  if (!res || res->status != 200) {
    ADD_FAILURE() << "graph login failed";
    return u;
  }
  // Order matters from here: the login reply supplies the user id and token, access needs the id
  // and creates the session, and the secure request ties the token to that session.
  auto j = nlohmann::json::parse(res->body);
  u.user_id = j.at("user_id").get<std::string>();
  u.token = j.at("access_token").get<std::string>();
  access(country, u.installation, u.session, "NaN", u.normal());
  EXPECT_EQ(secure(u.user_id + "|" + u.token + "|FB", u.session), "secure_completed");
  return u;
}

httplib::Result ServerFixture::upload(const std::string& cmd, const std::string& body) {
  // The command travels percent-encoded in the query because the body is taken up by the
  // recording.
  return http_->Post(("/en/req.php?params=" + url_encode(cmd)).c_str(), body, "application/octet-stream");
}

int64_t ServerFixture::add_joke(const std::string& edition, const std::string& title, const std::string& teller_name,
                                const std::string& teller_id, int64_t plus, int64_t minus) {
  NewJoke j;
  j.edition = edition;
  j.title = title;
  j.teller_name = teller_name;
  j.teller_id = teller_id;
  j.rate = "1";
  j.background = "backgr_1";
  j.length_s = 5;
  j.votes_plus = plus;
  j.votes_minus = minus;
  j.status = JokeStatus::published;
  int64_t id = server_->storage().add_joke(j);
  const Edition* e = find_edition(edition);
  // Storage has to assign the id first, since the media file is stored under it and its bytes
  // contain it: joke 12 holds "ID3-test-12".
  server_->media().put(e->path, id, "ID3-test-" + std::to_string(id), true);
  return id;
}

std::string trimite_command(const std::string& session, const std::string& title, const std::string& country,
                            int64_t length_s, const std::string& installation, const std::string& identity,
                            const std::string& loop, const std::string& rate) {
  // Values are joined unescaped, so a "|" inside a title would shift every later field.
  return "trimite|" + session + "|" + title + "|" + loop + "|" + rate + "|" + std::to_string(length_s) + "|en_US|" +
         country + "|37|ANDROID|" + installation + "|" + identity;
}

}  // namespace jr::server::test

// The desk over the running server: a moderator signs in over HTTPS, hears a held upload,
// approves it and the app's next access shows it; reject removes the audio; hide and restore;
// every route refuses a missing, stale or expired session, another session's CSRF token, a
// foreign Origin, and plain HTTP that does not come from this machine; sign-ins are limited.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "server/base/text_fields.h"
#include "server/cli.h"
#include "server/desk/password_hash.h"
#include "server/desk/session_cookie.h"
#include "server/secrets.h"
#include "server/storage/open_storage.h"
#include "support/server_fixture.h"
#include "support/takes.h"

namespace jr::server::test {
namespace {

namespace fs = std::filesystem;

// Drives the moderation desk through a running server, from sign-in to the effect of an action.
// sign_in trades a name and password for a session token, page fetches the desk with it, csrf_in
// cuts the form token out of that HTML, and act posts both back with a joke id and an action name.
// The tests then compare the HTTP status with what the storage, the media directory and the app's
// own list show. sign_in, page and act each open a new TLS client, so a session lives only in the
// Cookie header built from its token.
constexpr const char* kPassword = "a long desk password";

// Two moderators are registered so that one's CSRF token can be tried on the other's session.
class Desk : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the next lines could use a server_ that never started.
    if (HasFatalFailure()) return;
    server_->storage().set_moderator("Ana", hash_password(kPassword, PasswordCost::light));
    server_->storage().set_moderator("Dan", hash_password("dan's own password", PasswordCost::light));
  }
  std::unique_ptr<httplib::SSLClient> tls() {
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", server_->tls_port());
    // The fixture's certificate doubles as the CA, and verification stays on: if it does not fit,
    // a request yields an empty result instead of a status.
    c->set_ca_cert_path(cert_.c_str());
    c->enable_server_certificate_verification(true);
    return c;
  }
  // Signs in; returns the session token from the cookie ("" when refused).
  std::string sign_in(const std::string& name, const std::string& password, int* status = nullptr) {
    auto res = tls()->Post("/desk/sign-in", httplib::Params{{"name", name}, {"password", password}});
    // No HTTP answer at all: *status keeps whatever the caller had in it.
    if (!res) return "";
    if (status) *status = res->status;
    std::string set = res->get_header_value("Set-Cookie");
    // The cookie's attributes start at the first semicolon, so only the name=value part is handed
    // on. Without a semicolon, find gives npos and substr keeps the whole text.
    return res->status == 303 ? cookie_value(set.substr(0, set.find(';')), kDeskCookie) : "";
  }
  httplib::Headers cookie(const std::string& token) { return {{"Cookie", std::string(kDeskCookie) + "=" + token}}; }
  // The body comes back whatever the status, so a refusal's text can be searched too; it is empty
  // when no answer came.
  std::string page(const std::string& token) {
    auto res = tls()->Get("/desk/", cookie(token));
    return res ? res->body : "";
  }
  static std::string csrf_in(const std::string& page) {
    std::smatch m;
    // The closing quote makes the pattern want exactly 64 lowercase hex digits. A page without
    // such a field gives "", which act would then post as an empty token.
    return std::regex_search(page, m, std::regex("name=\"csrf\" value=\"([0-9a-f]{64})\"")) ? m[1].str() : "";
  }
  int act(const std::string& token, const std::string& csrf, int64_t joke, const std::string& action) {
    auto res = tls()->Post("/desk/act", cookie(token),
                           httplib::Params{{"csrf", csrf}, {"joke", std::to_string(joke)}, {"action", action}});
    // -1 is no HTTP status, so a lost connection fails whichever comparison the caller makes.
    return res ? res->status : -1;
  }
  // An anonymous upload, held for moderation; returns its id.
  int64_t held_upload(const std::string& title) {
    std::string inst, session;
    // access fills inst and session, and the upload command carries both, so it has to come first.
    access("EN", inst, session);
    auto res = upload(trimite_command(session, title, "EN", 3, inst, "Anonym"), zlib_compress(wav_of(tone_take(3))));
    EXPECT_TRUE(res && res->body.rfind("trimite_approval", 0) == 0);
    // The upload is found again by its title, so a title must be unique among the pending jokes of
    // a test.
    for (const auto& j : server_->storage().by_status(JokeStatus::pending))
      if (j.title == title) return j.id;
    // ADD_FAILURE records the failure and goes on; an ASSERT would not compile here, because the
    // function returns a value.
    ADD_FAILURE() << "no held upload";
    return 0;
  }
};

TEST_F(Desk, AModeratorHearsAHeldUploadApprovesItAndTheAppListsIt) {
  int64_t id = held_upload("Held joke about ducks");
  // Before signing in: the sign-in form and nothing of the queue.
  auto anon = tls()->Get("/desk/");
  ASSERT_TRUE(anon);
  EXPECT_EQ(anon->status, 200);
  EXPECT_NE(anon->body.find("action=\"/desk/sign-in\""), std::string::npos);
  EXPECT_EQ(anon->body.find("ducks"), std::string::npos);

  auto res = tls()->Post("/desk/sign-in", httplib::Params{{"name", "Ana"}, {"password", kPassword}});
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 303);
  std::string set = res->get_header_value("Set-Cookie");
  // Secure keeps the cookie on HTTPS, HttpOnly hides it from scripts, and SameSite=Strict stops
  // the browser from sending it with requests that other sites start.
  for (const char* part : {"Secure", "HttpOnly", "SameSite=Strict"}) EXPECT_NE(set.find(part), std::string::npos);
  std::string token = cookie_value(set.substr(0, set.find(';')), kDeskCookie);
  ASSERT_EQ(token.size(), 64u);

  std::string p = page(token);
  EXPECT_NE(p.find("Held joke about ducks"), std::string::npos);
  // held_upload sent a length of 3, shown as minutes and two-digit seconds.
  EXPECT_NE(p.find("0:03"), std::string::npos);
  auto audio = tls()->Get(("/desk/audio/" + std::to_string(id) + ".mp3").c_str(), cookie(token));
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->status, 200);
  EXPECT_EQ(audio->get_header_value("Content-Type"), "audio/mpeg");
  // The held file on disk is the reference for the audio route, byte for byte. The check for
  // emptiness keeps a file that could not be opened from matching an empty body.
  std::ifstream held(server_->media().held_path(id), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(held)), {});
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(audio->body, bytes);

  EXPECT_EQ(act(token, csrf_in(p), id, "approve"), 303);
  std::string inst, session;
  // Reads the list through the app's own protocol, so the approval is checked where the app sees
  // it and not just in the database.
  ListReply r = access("EN", inst, session);
  ASSERT_EQ(r.jokes.size(), 1u);
  EXPECT_EQ(r.jokes[0][0], "1." + std::to_string(id));  // rank.id
  EXPECT_EQ(r.jokes[0][1], "Held joke about ducks");
  EXPECT_EQ(http_->Get(("/en/data/" + std::to_string(id) + ".mp3").c_str())->status, 200);

  auto audit = server_->storage().audit_entries(10);
  // Entries come newest first: the approval at 0, the sign-in that preceded it at 1.
  ASSERT_GE(audit.size(), 2u);
  EXPECT_EQ(audit[0].moderator, "Ana");
  EXPECT_EQ(audit[0].action, "approve");
  EXPECT_EQ(audit[0].joke, id);
  EXPECT_EQ(audit[1].action, "sign-in");
  // Fetched again because p was read before the approval.
  std::string after = page(token);
  EXPECT_NE(after.find("approve"), std::string::npos);  // the page shows the audit
  EXPECT_NE(after.find("Jokes published per day"), std::string::npos);
  EXPECT_NE(after.find("<svg"), std::string::npos);
}

TEST_F(Desk, RejectRemovesTheAudioAndHideAndRestoreMoveAPublishedJoke) {
  int64_t held = held_upload("To be rejected");
  int64_t pub = add_joke("EN", "Published one");
  std::string token = sign_in("Ana", kPassword);
  // One CSRF token serves all the actions below; a successful post does not use it up.
  std::string csrf = csrf_in(page(token));
  // Checked beforehand, so that the file's absence afterwards can be put down to the reject.
  ASSERT_TRUE(fs::exists(server_->media().held_path(held)));
  EXPECT_EQ(act(token, csrf, held, "reject"), 303);
  EXPECT_FALSE(fs::exists(server_->media().held_path(held)));
  EXPECT_EQ(server_->storage().joke(held)->status, JokeStatus::rejected);
  EXPECT_EQ(act(token, csrf, held, "approve"), 409);  // a rejected upload stays rejected

  std::string path = "/en/data/" + std::to_string(pub) + ".mp3";
  // A published joke has nothing to restore, so this conflicts; the same call succeeds once the
  // joke has been hidden.
  EXPECT_EQ(act(token, csrf, pub, "restore"), 409);
  EXPECT_EQ(act(token, csrf, pub, "hide"), 303);
  EXPECT_EQ(http_->Get(path.c_str())->status, 404);
  EXPECT_NE(page(token).find("Published one"), std::string::npos);  // now in the hidden list
  EXPECT_EQ(act(token, csrf, pub, "restore"), 303);
  EXPECT_EQ(http_->Get(path.c_str())->status, 200);
  // The refusals differ by cause: 409 when the joke's state does not allow the action, 404 when no
  // joke has the id, 400 when the action name is unknown.
  EXPECT_EQ(act(token, csrf, 999999, "hide"), 404);
  EXPECT_EQ(act(token, csrf, pub, "delete"), 400);
}

TEST_F(Desk, EveryRouteRefusesWithoutALiveSessionAndItsOwnCsrfToken) {
  int64_t id = held_upload("Guarded joke");
  std::string ana = sign_in("Ana", kPassword), dan = sign_in("Dan", "dan's own password");
  ASSERT_FALSE(ana.empty());
  ASSERT_FALSE(dan.empty());
  std::string ana_csrf = csrf_in(page(ana)), dan_csrf = csrf_in(page(dan));
  // A second session for Ana, ended at once, gives a token that was once valid. Her first session
  // stays live for the rows that need it.
  std::string ended = sign_in("Ana", kPassword);
  ASSERT_EQ(tls()->Post("/desk/sign-out", cookie(ended), httplib::Params{{"csrf", csrf_in(page(ended))}})->status, 303);
  std::string audio = "/desk/audio/" + std::to_string(id) + ".mp3";
  // 401 means no live session, 403 a live session with the wrong CSRF token. The session is judged
  // first: the first four rows carry a CSRF token that belongs to Ana's live session and still
  // expect 401.
  struct Who {
    const char* what;
    std::string token, csrf;
    int want;
  } whos[] = {
      {"no cookie", "", ana_csrf, 401},
      {"a made-up token", random_token(), ana_csrf, 401},
      {"a malformed token", "../../etc/passwd", ana_csrf, 401},
      {"a signed-out session", ended, ana_csrf, 401},
      {"another's CSRF token", ana, dan_csrf, 403},
      {"no CSRF token", ana, "", 403},
  };
  for (const auto& w : whos) {
    SCOPED_TRACE(w.what);
    // An empty token sends no Cookie header at all, not an empty cookie.
    auto h = w.token.empty() ? httplib::Headers{} : cookie(w.token);
    auto get = tls()->Get(audio.c_str(), h);
    ASSERT_TRUE(get);
    // GETs need only the session: CSRF cases with a live session may read.
    EXPECT_EQ(get->status, w.want == 403 ? 200 : 401);
    if (w.want != 403) {
      // ID3 marks the tag many MP3 files begin with, so finding it would mean that audio came
      // along with the refusal.
      EXPECT_EQ(get->body.find("ID3"), std::string::npos);
      auto p = tls()->Get("/desk/", h);
      EXPECT_EQ(p->body.find("Guarded joke"), std::string::npos);
    }
    for (const char* action : {"approve", "reject"}) EXPECT_EQ(act(w.token, w.csrf, id, action), w.want) << action;
    // A refused sign-out must not end the session: the last row still needs Ana's after the row
    // before it has tried this.
    auto out = tls()->Post("/desk/sign-out", h, httplib::Params{{"csrf", w.csrf}});
    EXPECT_EQ(out->status, w.want);
    // Without a session even an unknown desk path answers 401, so a caller cannot tell which paths
    // exist; 404 needs a live session.
    auto other = tls()->Get("/desk/anything", h);
    EXPECT_EQ(other->status, w.want == 403 ? 404 : 401);
  }
  EXPECT_EQ(server_->storage().joke(id)->status, JokeStatus::pending);
  EXPECT_TRUE(fs::exists(server_->media().held_path(id)));
  // Dan's session still works after all that; Ana's ends after its lifetime.
  EXPECT_NE(page(dan).find("Guarded joke"), std::string::npos);
  // 13 hours are 46800 seconds, past the session's lifetime. The CSRF token is the right one, so
  // the 401 comes from the expiry.
  advance(13 * 3600);
  EXPECT_EQ(act(ana, ana_csrf, id, "approve"), 401);
  EXPECT_EQ(server_->storage().joke(id)->status, JokeStatus::pending);
}

TEST_F(Desk, AChangeFromAnotherSitesPageIsRefused) {
  int64_t id = held_upload("Cross-site target");
  std::string token = sign_in("Ana", kPassword);
  std::string csrf = csrf_in(page(token));
  auto h = cookie(token);
  // Session and CSRF token are both valid here, which leaves the Origin header as the cause of the
  // 403.
  h.emplace("Origin", "https://evil.example");
  auto res =
      tls()->Post("/desk/act", h, httplib::Params{{"csrf", csrf}, {"joke", std::to_string(id)}, {"action", "approve"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);
  EXPECT_EQ(server_->storage().joke(id)->status, JokeStatus::pending);
}

TEST_F(Desk, SignInsAreLimitedPerNameAndUnknownNamesFailAlike) {
  int status = 0;
  EXPECT_EQ(sign_in("Nobody", kPassword, &status), "");
  EXPECT_EQ(status, 401);
  EXPECT_EQ(sign_in("", "", &status), "");
  EXPECT_EQ(status, 401);
  // Guesses 0 to 4 each get 401 and use up the allowance; the sixth try gets 429 although its
  // password is right.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(sign_in("Dan", "guess " + std::to_string(i), &status), "");
    EXPECT_EQ(status, 401);
  }
  // The right password no longer helps for a while, from anywhere; other names still sign in.
  EXPECT_EQ(sign_in("Dan", "dan's own password", &status), "");
  EXPECT_EQ(status, 429);
  // Ana comes from the same address as the failed tries, so Dan's limit does not spread to others
  // there.
  EXPECT_FALSE(sign_in("Ana", kPassword).empty());
  advance(16 * 60);
  EXPECT_FALSE(sign_in("Dan", "dan's own password").empty());
}

TEST_F(Desk, PlainHttpServesTheDeskOnlyToThisMachine) {
  int64_t id = held_upload("Plain joke");
  std::string token = sign_in("Ana", kPassword);
  std::string csrf = csrf_in(page(token));
  // Through a proxy on this machine that the server was not told to trust: refused.
  auto h = cookie(token);
  // The connection itself comes from loopback, but this header says it carries another machine's
  // request.
  h.emplace("X-Forwarded-For", "203.0.113.9");
  auto relayed = http_->Get("/desk/", h);
  ASSERT_TRUE(relayed);
  EXPECT_EQ(relayed->status, 403);
  EXPECT_EQ(relayed->body.find("Plain joke"), std::string::npos);

  // From another machine's address: a server on every interface, reached over the network.
  std::string outside;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    // Connecting to this machine's own address outside 127.x makes the server see that address as
    // the peer, as it would for another machine. When several qualify, the last one wins.
    for (ifaddrs* i = list; i; i = i->ifa_next) {
      // An interface may have no address at all, so the pointer is tested before the family is
      // read.
      if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
      char buf[INET_ADDRSTRLEN];
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, buf, sizeof buf);
      if (std::string(buf).rfind("127.", 0) != 0) outside = buf;
    }
    freeifaddrs(list);
  }
  if (outside.empty()) GTEST_SKIP() << "no address besides loopback";
  ServeOptions o;
  o.host = "0.0.0.0";
  o.port = 0;
  o.tls_port = 0;
  // Both servers share database and media, so the token issued by server_ is valid at wide too.
  // The local request at the end proves it: the 403s come from the channel, not from an unknown
  // session.
  o.db_path = dir_ + "/jokes.sqlite";
  o.media_dir = dir_ + "/media";
  o.log_requests = false;
  JokeServer wide(o);
  wide.start();
  httplib::Client remote(outside, wide.port());
  auto p = remote.Get("/desk/", cookie(token));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->status, 403);
  EXPECT_EQ(p->body.find("Plain joke"), std::string::npos);
  auto a = remote.Post("/desk/act", cookie(token),
                       httplib::Params{{"csrf", csrf}, {"joke", std::to_string(id)}, {"action", "approve"}});
  EXPECT_EQ(a->status, 403);
  // Even a correct name and password get 403 here, not a session.
  EXPECT_EQ(remote.Post("/desk/sign-in", httplib::Params{{"name", "Ana"}, {"password", kPassword}})->status, 403);
  EXPECT_EQ(server_->storage().joke(id)->status, JokeStatus::pending);
  // The same request from this machine is served.
  httplib::Client local("127.0.0.1", wide.port());
  EXPECT_NE(local.Get("/desk/", cookie(token))->body.find("Plain joke"), std::string::npos);
  wide.stop();
}

TEST_F(Desk, ModeratorsAddKeepsOnlyAnArgon2idHashAndRefusesShortPasswords) {
  std::string db = dir_ + "/cli.sqlite", file = dir_ + "/pw";
  struct Case {
    // The file's text ends in a newline, which is not part of the password: the final check
    // matches without it. want is the exit code.
    const char* password;
    int want;
  } cases[] = {{"a very good password\n", 0}, {"short\n", 2}};
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // run_cli reads it. Opening truncates, so the second password replaces the first.
    std::ofstream(file) << c.password;
    std::vector<std::string> args = {"joke-server", "moderators", "--db", db, "add", "Eve", "--password-file", file};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay unchanged until run_cli
    // returns.
    for (auto& s : args) argv.push_back(s.data());
    EXPECT_EQ(run_cli(static_cast<int>(argv.size()), argv.data()), c.want) << c.password;
  }
  auto store = open_storage(db);
  auto hash = store->moderator_password_hash("Eve");
  ASSERT_TRUE(hash);
  EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(hash->find("very good"), std::string::npos);
  // Also shows that the refused second run left Eve's first hash in place.
  EXPECT_TRUE(password_matches(*hash, "a very good password"));
}

}  // namespace
}  // namespace jr::server::test

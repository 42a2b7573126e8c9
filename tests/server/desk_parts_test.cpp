// The desk's pure parts by tables: cookies, channel and metrics access, which actions a state
// allows, CSRF tokens, password hashes and the page's escaping.
#include <gtest/gtest.h>

#include "server/desk/csrf.h"
#include "server/desk/desk_access.h"
#include "server/desk/desk_page.h"
#include "server/desk/moderation.h"
#include "server/desk/password_hash.h"
#include "server/desk/session_cookie.h"
#include "server/secrets.h"

namespace jr::server {
namespace {

TEST(DeskCookie, ReadsOnlyTheNamedCookie) {
  struct Case {
    const char* header;
    const char* want;
  } cases[] = {
      {"jr_desk=abc", "abc"},
      {"a=1; jr_desk=abc; b=2", "abc"},
      {"a=1;jr_desk=abc", "abc"},
      {"xjr_desk=abc", ""},
      {"jr_desk_old=abc", ""},
      {"jr_desk", ""},
      {"", ""},
      {"jr_desk=; other=1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cookie_value(c.header, kDeskCookie), c.want) << c.header;
  std::string set = session_cookie("tok", 60);
  for (const char* part : {"jr_desk=tok;", "Secure", "HttpOnly", "SameSite=Strict", "Path=/desk/", "Max-Age=60"})
    EXPECT_NE(set.find(part), std::string::npos) << part;
  EXPECT_NE(cleared_session_cookie().find("Max-Age=0"), std::string::npos);
}

TEST(DeskAccess, PlainHttpOnlyFromThisMachineOrATrustedFrontThatSpokeHttps) {
  std::vector<std::string> fronts = {"10.0.0.5"};
  struct Case {
    Arrival a;
    bool want;
  } cases[] = {
      {{true, "203.0.113.9", "", ""}, true},
      {{false, "127.0.0.1", "", ""}, true},
      {{false, "::1", "", ""}, true},
      {{false, "203.0.113.9", "", ""}, false},
      {{false, "192.168.1.4", "", ""}, false},
      {{false, "127.0.0.1", "203.0.113.9", ""}, false},       // relayed by an untrusted local proxy
      {{false, "10.0.0.5", "203.0.113.9", "http"}, false},    // the front got plain HTTP
      {{false, "10.0.0.5", "203.0.113.9", "https"}, true},    // the front ended TLS
      {{false, "10.0.0.6", "203.0.113.9", "https"}, false},   // not a trusted front
      {{false, "10.0.0.5", "", ""}, false},                   // the front's own machine, plain
  };
  for (const auto& c : cases)
    EXPECT_EQ(desk_channel_allowed(c.a, fronts), c.want) << c.a.peer << " " << c.a.forwarded_for;
}

TEST(DeskAccess, MetricsFromLoopbackOrTheFrontOrWithTheToken) {
  std::vector<std::string> fronts = {"10.0.0.5"};
  struct Case {
    Arrival a;
    const char* authorization;
    const char* token;
    bool want;
  } cases[] = {
      {{false, "127.0.0.1", "", ""}, "", "", true},
      {{false, "10.0.0.5", "", ""}, "", "", true},
      {{false, "10.0.0.5", "203.0.113.9", ""}, "", "", false},  // a client relayed by the front
      {{false, "203.0.113.9", "", ""}, "", "", false},
      {{false, "203.0.113.9", "", ""}, "Bearer s3cret-metrics", "s3cret-metrics", true},
      {{false, "203.0.113.9", "", ""}, "Bearer s3cret-metricz", "s3cret-metrics", false},
      {{false, "203.0.113.9", "", ""}, "Bearer ", "", false},  // no token set: none accepted
      {{true, "10.0.0.5", "203.0.113.9", ""}, "Bearer s3cret-metrics", "s3cret-metrics", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(metrics_allowed(c.a, fronts, c.authorization, c.token), c.want) << c.a.peer << " " << c.authorization;
}

TEST(DeskModeration, ActionsAllowedPerState) {
  using A = ModerationAction;
  using S = JokeStatus;
  struct Case {
    S status;
    A action;
    bool want;
  } cases[] = {
      {S::pending, A::approve, true},    {S::pending, A::reject, true},    {S::pending, A::hide, false},
      {S::pending, A::restore, false},   {S::hidden, A::approve, true},    {S::hidden, A::reject, true},
      {S::hidden, A::restore, true},     {S::hidden, A::hide, false},      {S::published, A::hide, true},
      {S::published, A::approve, false}, {S::published, A::reject, false}, {S::rejected, A::approve, false},
      {S::rejected, A::restore, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(action_allowed(c.status, c.action), c.want) << status_name(c.status) << " " << action_name(c.action);
  for (const char* name : {"approve", "reject", "hide", "restore"}) {
    ASSERT_TRUE(moderation_action(name));
    EXPECT_STREQ(action_name(*moderation_action(name)), name);
  }
  for (const char* name : {"", "Approve", "delete", "approve "}) EXPECT_FALSE(moderation_action(name)) << name;
}

TEST(DeskCsrf, BoundToItsOwnSession) {
  std::string mine = random_token(), theirs = random_token();
  EXPECT_TRUE(csrf_matches(mine, csrf_token(mine)));
  EXPECT_FALSE(csrf_matches(mine, csrf_token(theirs)));
  EXPECT_FALSE(csrf_matches(mine, ""));
  EXPECT_FALSE(csrf_matches(mine, mine));
  EXPECT_FALSE(csrf_matches("", csrf_token("")));
  EXPECT_EQ(csrf_token(mine).find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(csrf_token(mine).size(), 64u);
}

TEST(DeskPassword, Argon2idHashesCheckAndKeepNoPassword) {
  std::string h = hash_password("correct horse battery", PasswordCost::light);
  EXPECT_EQ(h.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(h.find("correct horse"), std::string::npos);
  EXPECT_NE(h, hash_password("correct horse battery", PasswordCost::light));  // salted
  EXPECT_TRUE(password_matches(h, "correct horse battery"));
  for (const char* wrong : {"", "correct horse batter", "correct horse battery ", "CORRECT HORSE BATTERY"})
    EXPECT_FALSE(password_matches(h, wrong)) << wrong;
  for (const char* not_hash : {"", "correct horse battery", "$argon2i$v=19$m=8,t=1,p=1$abc$def", "$argon2id$junk"})
    EXPECT_FALSE(password_matches(not_hash, "correct horse battery")) << not_hash;
}

TEST(DeskPage, EscapesOutsideTextAndShowsLengths) {
  EXPECT_EQ(html_escape("<b a=\"x\">'&'</b>"), "&lt;b a=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/b&gt;");
  struct Case {
    int64_t s;
    const char* want;
  } cases[] = {{0, "0:00"}, {7, "0:07"}, {42, "0:42"}, {60, "1:00"}, {725, "12:05"}, {-3, "0:00"}};
  for (const auto& c : cases) EXPECT_EQ(clock_length(c.s), c.want);
  DeskView v;
  v.moderator = "<script>Ana</script>";
  v.csrf = "c0ffee";
  JokeRecord j;
  j.id = 12;
  j.edition = "EN";
  j.title = "<img src=x onerror=alert(1)>";
  j.teller_name = "Dan \"the\" Lee";
  j.status = JokeStatus::pending;
  v.held = {j};
  std::string page = desk_page(v);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_NE(page.find("&lt;img src=x"), std::string::npos);
  EXPECT_NE(page.find("/desk/audio/12.mp3"), std::string::npos);
  EXPECT_NE(page.find("name=\"csrf\" value=\"c0ffee\""), std::string::npos);
}

}  // namespace
}  // namespace jr::server

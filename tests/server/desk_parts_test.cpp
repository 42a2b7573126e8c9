// The desk's pure parts by tables: cookies, channel and metrics access, which actions a state
// allows, CSRF tokens, password hashes and the page's escaping.
#include <gtest/gtest.h>

#include "server/desk/charts.h"
#include "server/desk/csrf.h"
#include "server/desk/desk_access.h"
#include "server/desk/desk_page.h"
#include "server/desk/listener_history.h"
#include "server/desk/moderation.h"
#include "server/desk/password_hash.h"
#include "server/desk/session_cookie.h"
#include "server/secrets.h"

namespace jr::server {
namespace {

// Runs the desk's rules on fixed input, with no server, database or network. Tests pass values
// they made themselves to plain functions and compare the results, usually row by row from a
// table. The two tests of who may connect share one shape, an Arrival judged against a list of
// front addresses. The page test fills a DeskView and searches the resulting HTML, while the chart
// tests search the SVG text or compare day and slot values.
TEST(DeskCookie, ReadsOnlyTheNamedCookie) {
  // The name has to match whole, so neither xjr_desk nor jr_desk_old counts, and the space after a
  // semicolon is optional. A name without an equals sign reads like an empty value.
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
  // Max-Age=0 tells the browser to drop the cookie at once.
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
      {{false, "127.0.0.1", "203.0.113.9", ""}, false},      // relayed by an untrusted local proxy
      {{false, "10.0.0.5", "203.0.113.9", "http"}, false},   // the front got plain HTTP
      {{false, "10.0.0.5", "203.0.113.9", "https"}, true},   // the front ended TLS
      {{false, "10.0.0.6", "203.0.113.9", "https"}, false},  // not a trusted front
      {{false, "10.0.0.5", "", ""}, false},                  // the front's own machine, plain
  };
  for (const auto& c : cases)
    EXPECT_EQ(desk_channel_allowed(c.a, fronts), c.want) << c.a.peer << " " << c.a.forwarded_for;
}

TEST(DeskAccess, OriginMustNameTheRequestsHost) {
  struct Case {
    const char* origin;
    const char* host;
    bool want;
  } cases[] = {
      {"https://127.0.0.1:8443", "127.0.0.1:8443", true},
      {"https://127.0.0.1:21193", "127.0.0.1", true},  // a front passing its host without the port
      {"https://radio.example", "radio.example", true},
      {"https://[::1]:8443", "[::1]:8443", true},
      {"https://evil.example", "radio.example", false},
      {"https://radio.example.evil", "radio.example", false},
      {"https://radio.example@evil.example", "radio.example", false},
      {"null", "radio.example", false},
      {"https://radio.example", "", false},
      {"https://", "radio.example", false},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_matches_host(c.origin, c.host), c.want) << c.origin << " " << c.host;
}

TEST(DeskAccess, MetricsFromLoopbackOrTheFrontOrWithTheToken) {
  std::vector<std::string> fronts = {"10.0.0.5"};
  // There are two ways in: a direct connection from loopback or a listed front, or the bearer
  // token from any address. Unlike the desk, metrics open to the front's own plain request, but a
  // forwarded address takes that right away.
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
  // Published jokes can only be hidden, and a rejected one can be neither approved nor restored.
  // Hidden ones still take approve and reject as well as restore.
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
    // Asserted first because the next line dereferences the optional. Name to action and back has
    // to give the same word.
    ASSERT_TRUE(moderation_action(name));
    EXPECT_STREQ(action_name(*moderation_action(name)), name);
  }
  // Names are matched exactly: a capital letter or a trailing space makes them unknown.
  for (const char* name : {"", "Approve", "delete", "approve "}) EXPECT_FALSE(moderation_action(name)) << name;
}

TEST(DeskCsrf, BoundToItsOwnSession) {
  std::string mine = random_token(), theirs = random_token();
  EXPECT_TRUE(csrf_matches(mine, csrf_token(mine)));
  EXPECT_FALSE(csrf_matches(mine, csrf_token(theirs)));
  EXPECT_FALSE(csrf_matches(mine, ""));
  // The session token itself does not pass as its CSRF token, so the two values cannot be swapped.
  EXPECT_FALSE(csrf_matches(mine, mine));
  // An empty session is refused even with the token computed for it; otherwise a request without a
  // cookie could pass this check.
  EXPECT_FALSE(csrf_matches("", csrf_token("")));
  // 64 lowercase hex digits, the form the server tests search for in the page.
  EXPECT_EQ(csrf_token(mine).find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(csrf_token(mine).size(), 64u);
}

TEST(DeskPassword, Argon2idHashesCheckAndKeepNoPassword) {
  std::string h = hash_password("correct horse battery", PasswordCost::light);
  EXPECT_EQ(h.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(h.find("correct horse"), std::string::npos);
  // Equal passwords give different hashes, so a password has to be checked through
  // password_matches and not by hashing again and comparing.
  EXPECT_NE(h, hash_password("correct horse battery", PasswordCost::light));  // salted
  EXPECT_TRUE(password_matches(h, "correct horse battery"));
  // One character missing, one space added and another case: the password counts whole and
  // exactly.
  for (const char* wrong : {"", "correct horse batter", "correct horse battery ", "CORRECT HORSE BATTERY"})
    EXPECT_FALSE(password_matches(h, wrong)) << wrong;
  // Stored text that is not an Argon2id hash has to give false without throwing. The second entry
  // is the password itself, the third names another Argon2 variant.
  for (const char* not_hash : {"", "correct horse battery", "$argon2i$v=19$m=8,t=1,p=1$abc$def", "$argon2id$junk"})
    EXPECT_FALSE(password_matches(not_hash, "correct horse battery")) << not_hash;
}

TEST(DeskPage, EscapesOutsideTextAndShowsLengths) {
  // The ampersands that the other escapes bring in must not be escaped again: a quote becomes
  // &quot; and not &amp;quot;.
  EXPECT_EQ(html_escape("<b a=\"x\">'&'</b>"), "&lt;b a=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/b&gt;");
  struct Case {
    int64_t s;
    const char* want;
  } cases[] = {{0, "0:00"}, {7, "0:07"}, {42, "0:42"}, {60, "1:00"}, {725, "12:05"}, {-3, "0:00"}};
  // 725 seconds are 12 * 60 + 5, hence 12:05; a negative length is shown as zero.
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
  // Moderator, title and teller all hold markup here, so a field put into the page unescaped would
  // show up as a raw tag.
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_NE(page.find("&lt;img src=x"), std::string::npos);
  EXPECT_NE(page.find("/desk/audio/12.mp3"), std::string::npos);
  EXPECT_NE(page.find("name=\"csrf\" value=\"c0ffee\""), std::string::npos);

  // A long queue shows the newest 40 of an edition, in order, and says how many wait behind.
  v.held.clear();
  // Ids run from 100 to 144 with the creation time rising alongside, so the input is oldest first.
  // The newest 40 are 144 down to 105, and 104 down to 100 are the five left over.
  for (int i = 0; i < 45; ++i) {
    j.id = 100 + i;
    j.created = 1000 + i;
    j.title = "Held " + std::to_string(i);
    v.held.push_back(j);
  }
  page = desk_page(v);
  EXPECT_NE(page.find("id=\"joke-144\""), std::string::npos);
  EXPECT_NE(page.find("id=\"joke-105\""), std::string::npos);
  EXPECT_EQ(page.find("id=\"joke-104\""), std::string::npos);
  EXPECT_LT(page.find("id=\"joke-144\""), page.find("id=\"joke-143\""));
  EXPECT_NE(page.find("5 older ones follow"), std::string::npos);
  // The heading counts the whole queue, not just the 40 shown.
  EXPECT_NE(page.find("Held uploads (45)"), std::string::npos);
}

TEST(DeskCharts, BarsScaleToTheLargestAndStayFiniteWhenAllAreZero) {
  auto count = [](const std::string& svg, const std::string& what) {
    size_t n = 0;
    // Each search starts one character after the last hit, and npos ends the loop.
    for (size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  struct Case {
    // An empty list and an all-zero list have no largest value to scale by; dividing by zero would
    // write nan or inf into the SVG. A zero bar still gets its rectangle.
    std::vector<Bar> bars;
    size_t rects;
  } cases[] = {{{}, 0}, {{{"01-01", 0}, {"01-02", 0}}, 2}, {{{"a", 3}, {"b", 6}, {"c", 0}}, 3}};
  for (const auto& c : cases) {
    std::string svg = bar_chart_svg("Jokes <per> day", c.bars);
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_EQ(count(svg, "<rect"), c.rects);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    EXPECT_EQ(svg.find("<per>"), std::string::npos);
  }
  // The largest bar takes the whole plot height (104 of 150), half of it half.
  std::string svg = bar_chart_svg("t", {{"a", 3}, {"b", 6}});
  EXPECT_NE(svg.find("height=\"104.0\""), std::string::npos);
  EXPECT_NE(svg.find("height=\"52.0\""), std::string::npos);
  std::string line = line_chart_svg("Listeners", {0, 2, 4}, "24 h ago", "now");
  // Three points share the width from 8 to 312 in steps of 152. SVG's y grows downwards, so 0 lies
  // at 130, the peak 4 lies 104 higher at 26, and 2 lies halfway at 78.
  EXPECT_NE(line.find("points=\"8.0,130.0 160.0,78.0 312.0,26.0\""), std::string::npos);
  EXPECT_EQ(line_chart_svg("Listeners", {0, 0}, "", "").find("nan"), std::string::npos);
}

TEST(DeskCharts, LastDaysFillsEmptyDaysInOrder) {
  // Four days ending at 20002 begin at 19999, so the row for 19990 is dropped. 19999 and 20001
  // have no row and come back as zeros.
  auto days = last_days({{20000, 2, 5, 1}, {19990, 9, 9, 9}, {20002, 0, 1, 0}}, 20002, 4);
  ASSERT_EQ(days.size(), 4u);
  int64_t want_day[] = {19999, 20000, 20001, 20002}, want_published[] = {0, 2, 0, 0}, want_heard[] = {0, 5, 0, 1};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(days[i].day, want_day[i]);
    EXPECT_EQ(days[i].published, want_published[i]);
    EXPECT_EQ(days[i].heard, want_heard[i]);
  }
  // Days are counted from 1970-01-01, and the label leaves out the year, so day 0 and day 20089
  // read the same.
  EXPECT_EQ(day_label(0), "01-01");
  EXPECT_EQ(day_label(20089), "01-01");  // 2025-01-01
}

TEST(DeskCharts, ListenerHistoryKeepsEachSlotsPeakForOneDay) {
  ListenerHistory h;
  // Rounded down to the start of a slot, so that the samples at +10 and +20 seconds share it; an
  // arbitrary start could put them on both sides of a boundary.
  int64_t t0 = 1700000000 - 1700000000 % ListenerHistory::kSlotSeconds;
  h.sample(t0, 3);
  h.sample(t0 + 10, 7);
  // A lower sample after the 7 must not replace it, since the slot keeps its peak and not its
  // latest value.
  h.sample(t0 + 20, 1);
  h.sample(t0 + ListenerHistory::kSlotSeconds, 2);
  auto day = h.last_day(t0 + ListenerHistory::kSlotSeconds);
  ASSERT_EQ(day.size(), ListenerHistory::kSlots);
  EXPECT_EQ(day.back(), 2);
  EXPECT_EQ(day[day.size() - 2], 7);
  EXPECT_EQ(day.front(), 0);
  // A day later the old slot reads as zero, not as the peak of the slot that shared its place.
  auto later = h.last_day(t0 + 86400);
  // The window now begins one slot after t0, where the 2 was sampled. The slot at t0 is exactly a
  // day old and has dropped out, and the newest slot has no sample yet.
  EXPECT_EQ(later.front(), 2);
  EXPECT_EQ(later.back(), 0);
  // Two days on, the place has been passed over twice without a sample, and the old 7 still must
  // not show.
  EXPECT_EQ(h.last_day(t0 + 2 * 86400).back(), 0);
}

}  // namespace
}  // namespace jr::server

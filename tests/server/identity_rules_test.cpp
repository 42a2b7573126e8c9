// The identity rules by tables: expiry after disuse, when last-seen times are written, when a
// live number is given to its sender, and who may report a joke.
#include "server/protocol/identity_rules.h"

#include <gtest/gtest.h>

namespace jr::server {
namespace {

// Checks the rules for identities as pure functions: each test feeds rows of plain numbers to a
// rule and compares its verdict, with no server, storage or clock. The time is always an argument,
// so the rows can sit one second either side of a limit. Times are in seconds, and an age equal to
// a limit already counts as past it: a session last seen 30 days ago less one second is alive, at
// exactly 30 days it is not. The cut-offs given to the clean-up must agree with those same limits,
// or live rows would be deleted or dead ones kept.
TEST(IdentityRules, ExpiryAndTouchFollowTheTimesOfDisuse) {
  IdentityRules r;
  const int64_t day = 86400, t = 1'800'000'000;
  struct Case {
    int64_t last_seen;
    bool session_alive, installation_alive, touch;
  } cases[] = {
      {t, true, true, false},
      {t - day + 1, true, true, false},  // seen within the day: nothing is written
      {t - day, true, true, true},
      {t - 30 * day + 1, true, true, true},
      {t - 30 * day, false, true, true},
      {t - 400 * day, false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(still_alive(c.last_seen, r.session_expiry_s, t), c.session_alive) << t - c.last_seen;
    EXPECT_EQ(still_alive(c.last_seen, r.installation_expiry_s, t), c.installation_alive) << t - c.last_seen;
    EXPECT_EQ(needs_touch(c.last_seen, r, t), c.touch) << t - c.last_seen;
  }
  Retention cut = retention_at(r, t);
  EXPECT_EQ(cut.sessions_before, t - 30 * day);
  EXPECT_EQ(cut.installations_before, t - 400 * day);
  EXPECT_EQ(cut.events_before, t - 90 * day);
}

// A number is short when it fits a signed 32-bit int. Only a short number, under wide guessing,
// depends on having been seen on the network; the last two checks pin the boundary at
// 2,147,483,647.
TEST(IdentityRules, WhileGuessingIsWideAShortNumberIsGivenOnlyOnANetworkItWasSeenOn) {
  const int64_t first_access = 2'147'483'646, welcome = 100'000'000'000'000;
  struct Case {
    int64_t number;
    bool wide, seen, given;
  } cases[] = {
      {first_access, false, false, true},  // narrow guessing: from anywhere
      {first_access, true, true, true},   {first_access, true, false, false}, {100'000'000, true, false, false},
      {2'147'483'648, true, false, true},  // past the app's int: a welcome number's range
      {welcome, true, false, true},       {welcome, false, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gives_installation(c.number, c.wide, c.seen), c.given) << c.number << " " << c.wide << c.seen;
  EXPECT_TRUE(is_short_number(2'147'483'647));
  EXPECT_FALSE(is_short_number(2'147'483'648));
}

// The rows run in order of precedence, and each differs from the next by one fact. Without an
// installation the heard flag does not help, an hour of age is too little, and exactly 86,400
// seconds is enough.
TEST(IdentityRules, OnlyADayOldInstallationThatHeardTheJokeMayReport) {
  ReportRules r;
  const int64_t t = 1'800'000'000;
  struct Case {
    std::optional<Installation> installation;
    bool heard;
    ReportVerdict verdict;
  } cases[] = {
      {std::nullopt, true, ReportVerdict::unknown_installation},
      {Installation{7, t - 3600, t}, true, ReportVerdict::too_new},
      {Installation{7, t - 86400, t}, false, ReportVerdict::not_heard},
      {Installation{7, t - 86400, t}, true, ReportVerdict::may_report},
  };
  for (const auto& c : cases) EXPECT_EQ(report_verdict(c.installation, c.heard, r, t), c.verdict);
}

TEST(IdentityRules, NewcomersAndEachNetworkHoldOnlyTheirShareOfThePool) {
  UploadQuotas q;
  // A share counts as full once it is reached: 249 of 250 may still hold, 250 may not. The verdict
  // takes no upload size, only what is held already.
  q.max_pending_bytes = 1000;  // newcomers 250 a day, a network 31 a day, an edition 500 held
  struct Case {
    bool newcomer;
    HeldPool pool;
    HoldVerdict verdict;
  } cases[] = {
      {true, {0, 0, 0}, HoldVerdict::may_hold},
      {true, {900, 249, 30}, HoldVerdict::may_hold},
      {true, {900, 250, 0}, HoldVerdict::newcomers_full},
      {false, {900, 250, 0}, HoldVerdict::may_hold},  // the established keep uploading
      {false, {900, 0, 31}, HoldVerdict::network_full},
      {true, {1000, 0, 0}, HoldVerdict::pool_full},
      {false, {1000, 0, 0}, HoldVerdict::pool_full},
      {false, {900, 0, 0, 499}, HoldVerdict::may_hold},
      {false, {900, 0, 0, 500}, HoldVerdict::edition_full},  // the other editions keep their half
      {true, {900, 0, 0, 500}, HoldVerdict::edition_full},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hold_verdict(c.newcomer, c.pool, q), c.verdict)
        << c.newcomer << " " << c.pool.held << " " << c.pool.newcomers_today << " " << c.pool.network_today;
  // Exactly one day of age ends newcomer status, one second less does not. Age alone is not
  // enough, and a missing installation is a newcomer whatever the heard flag says.
  const int64_t now = 10 * 86400;
  const Installation old{7, now - 86400, now}, young{8, now - 86399, now};
  EXPECT_FALSE(is_newcomer(old, true, q, now));
  EXPECT_TRUE(is_newcomer(old, false, q, now));  // has heard nothing
  EXPECT_TRUE(is_newcomer(young, true, q, now));
  EXPECT_TRUE(is_newcomer(std::nullopt, true, q, now));
}

}  // namespace
}  // namespace jr::server

// The storage suite, run against both stores: SQLite on a temporary file, and PostgreSQL in a
// fresh schema of a test server started for this program (skipped when PostgreSQL is not
// installed, unless JR_REQUIRE_SERVICES asks for it). Ranks per edition, literal search, votes
// once per user, reports hiding at the threshold, sessions, content versions, concurrent
// writers through two stores on one database; then what only the SQLite file has (WAL, its
// migration from the first schema).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "server/http/rate_limit.h"
#include "server/storage/open_storage.h"
#include "server/storage/pg/pg_connection.h"
#include "server/storage/pg/pg_storage.h"
#include "server/storage/sql_pool.h"
#include "server/storage/sqlite/sqlite_storage.h"
#include "support/pg_test_server.h"

namespace jr::server {
namespace {

NewJoke joke_for(const std::string& edition, const std::string& title, const std::string& teller = "Ana",
                 JokeStatus status = JokeStatus::published) {
  NewJoke j;
  j.edition = edition;
  j.title = title;
  j.teller_name = teller;
  j.teller_id = "100";
  j.rate = "1";
  j.background = "backgr_1";
  j.length_s = 3;
  j.status = status;
  return j;
}

std::vector<std::string> titles(const std::vector<JokeRecord>& jokes) {
  std::vector<std::string> t;
  for (const auto& j : jokes) t.push_back(j.title);
  return t;
}

// postgresql_pooled: statements as they go through PgBouncer in transaction mode (unnamed).
enum class Backend { sqlite, postgresql, postgresql_pooled };

// db_ is a store on a fresh database; open() opens another store on the same database, as a
// second server process would.
class Store : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::sqlite) {
      char tmpl[] = "/tmp/jr-storage-test-XXXXXX";
      dir_ = mkdtemp(tmpl);
      place_ = dir_ + "/jokes.sqlite";
    } else {
      std::string why;
      place_ = test::fresh_postgres_database(&why);
      if (place_.empty() && test::services_required()) FAIL() << why;
      if (place_.empty()) GTEST_SKIP() << why;
    }
    db_ = open();
  }
  void TearDown() override {
    db_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::unique_ptr<Storage> open() { return open_storage(place_, GetParam() == Backend::postgresql_pooled); }
  int64_t add(const std::string& edition, const std::string& title, const std::string& teller = "Ana",
              JokeStatus status = JokeStatus::published) {
    return db_->add_joke(joke_for(edition, title, teller, status));
  }
  std::string dir_, place_;
  std::unique_ptr<Storage> db_;
};

INSTANTIATE_TEST_SUITE_P(Both, Store,
                         ::testing::Values(Backend::sqlite, Backend::postgresql, Backend::postgresql_pooled),
                         [](const auto& p) {
                           return p.param == Backend::sqlite       ? "SQLite"
                                  : p.param == Backend::postgresql ? "PostgreSQL"
                                                                   : "PostgreSQLPooled";
                         });

TEST_P(Store, EditionsSharingAnAddressAreSeparateListsWithUniqueIds) {
  int64_t a = add("RO", "Unu"), b = add("RO_KZ", "Doi"), c = add("RO", "Trei");
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  auto ro = db_->published("RO");
  ASSERT_EQ(ro.size(), 2u);
  EXPECT_EQ(ro[0].rank, 1);
  EXPECT_EQ(ro[1].rank, 2);
  EXPECT_EQ(titles(db_->published("RO_KZ")), std::vector<std::string>{"Doi"});
  auto counts = db_->counts_per_edition();
  EXPECT_EQ(counts[0], (std::pair<std::string, int64_t>{"RO", 2}));
  EXPECT_EQ(counts[1], (std::pair<std::string, int64_t>{"RO_KZ", 1}));
}

TEST_P(Store, ApprovedJokeJoinsTheEndOfTheList) {
  int64_t held = add("EN", "Held", "Anonym", JokeStatus::pending);
  add("EN", "First");
  add("EN", "Second");
  EXPECT_EQ(titles(db_->published("EN")), (std::vector<std::string>{"First", "Second"}));
  ASSERT_TRUE(db_->set_status(held, JokeStatus::published));
  auto list = db_->published("EN");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.back().title, "Held");
  EXPECT_EQ(list.back().rank, 3);
}

TEST_P(Store, SearchMatchesLiterallyAndIgnoresCase) {
  add("EN", "100% funny");
  add("EN", "100 funny");
  add("EN", "snake_case");
  add("EN", "snakeXcase");
  add("EN", "It's a quote");
  add("EN", "Plain", "Ştefan Ionescu");
  add("EN", "x'); DROP TABLE jokes; --");
  struct Case {
    std::string term;
    std::vector<std::string> found;
  } cases[] = {
      {"%", {"100% funny"}},
      {"_", {"snake_case"}},
      {"0% f", {"100% funny"}},
      {"'", {"It's a quote", "x'); DROP TABLE jokes; --"}},
      {"\"", {}},
      {"' OR '1'='1", {}},
      {"DROP TABLE", {"x'); DROP TABLE jokes; --"}},
      {"FUNNY", {"100% funny", "100 funny"}},
      {"ştefan", {"Plain"}},
      {"\\", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(titles(db_->search_text("EN", c.term)), c.found) << c.term;
  EXPECT_EQ(db_->published("EN").size(), 7u);
}

TEST_P(Store, VoteCountsOncePerUser) {
  int64_t j = add("EN", "Vote me");
  EXPECT_EQ(db_->cast_vote(j, "100", 5, true), VoteResult::counted);
  EXPECT_EQ(db_->cast_vote(j, "100", 6, false), VoteResult::already_voted);
  EXPECT_EQ(db_->cast_vote(j, "200", 5, false), VoteResult::counted);
  EXPECT_EQ(db_->cast_vote(999, "100", 5, true), VoteResult::no_such_joke);
  auto rec = db_->joke(j);
  EXPECT_EQ(rec->votes_plus, 1);
  EXPECT_EQ(rec->votes_minus, 1);
  EXPECT_EQ(db_->voted_ids(5, "EN"), std::vector<int64_t>{j});
}

TEST_P(Store, ReportsFromDistinctInstallationsHideAtTheThreshold) {
  int64_t j = add("EN", "Rude");
  EXPECT_TRUE(db_->report(j, 1, 3).counted);
  EXPECT_FALSE(db_->report(j, 1, 3).counted);  // same installation again
  EXPECT_FALSE(db_->report(j, 2, 3).now_hidden);
  EXPECT_TRUE(db_->report(j, 3, 3).now_hidden);
  EXPECT_TRUE(db_->published("EN").empty());
  EXPECT_EQ(db_->by_status(JokeStatus::hidden).size(), 1u);
}

TEST_P(Store, SessionsAreRandomAndVerifiedOnlyWhenAsked) {
  int64_t inst = db_->new_installation_with_session("EN");
  auto s = db_->session(inst);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->installation, inst);
  EXPECT_TRUE(s->verified_user.empty());
  int64_t second = db_->new_session(inst, "EN");
  EXPECT_NE(second, inst);
  EXPECT_GE(second, 100000000);
  EXPECT_LE(second, 2147483647);
  EXPECT_TRUE(db_->verify_session(second, "100"));
  EXPECT_EQ(db_->session(second)->verified_user, "100");
  db_->unverify_installation(inst);
  EXPECT_TRUE(db_->session(second)->verified_user.empty());
  EXPECT_FALSE(db_->verify_session(12345, "100"));
}

TEST_P(Store, ABoundSessionIsNotRebindableAndExpiredRowsArePurged) {
  int64_t inst = db_->new_installation_with_session("EN");
  EXPECT_TRUE(db_->verify_session(inst, "100"));
  EXPECT_TRUE(db_->verify_session(inst, "100"));   // its own user again
  EXPECT_FALSE(db_->verify_session(inst, "200"));  // never someone else
  EXPECT_EQ(db_->session(inst)->verified_user, "100");
  db_->unverify_installation(inst);
  EXPECT_TRUE(db_->verify_session(inst, "200"));

  // The current session is the most recently seen live one.
  int64_t later = db_->new_session(inst, "EN");
  auto seen = db_->session(later)->last_seen;
  db_->touch(inst, later, seen + 50);
  EXPECT_EQ(db_->current_session(inst, 0)->id, later);
  EXPECT_EQ(db_->installation(inst)->last_seen, seen + 50);
  EXPECT_FALSE(db_->current_session(inst, seen + 51).has_value());

  int64_t welcome = db_->new_installation();
  EXPECT_GE(welcome, 100'000'000'000'000);
  EXPECT_LT(welcome, 1'000'000'000'000'000);
  int64_t j = add("EN", "Heard");
  db_->record_play(j, inst);
  EXPECT_TRUE(db_->has_played(inst, j));
  EXPECT_FALSE(db_->has_played(welcome, j));
  db_->record_event("exit", inst, "EN", "");
  // Everything seen before the cut-off goes; the welcome installation was seen after it.
  int64_t cut = seen + 10;
  db_->touch(welcome, 0, seen + 100);
  PurgeCounts n = db_->purge(Retention{cut + 100, cut, cut + 1000000000});
  EXPECT_EQ(n.sessions, 2);
  EXPECT_EQ(n.installations, 0);  // inst was touched at seen + 50
  EXPECT_EQ(n.events, 1);
  n = db_->purge(Retention{0, seen + 60, 0});
  EXPECT_EQ(n.installations, 1);
  EXPECT_FALSE(db_->installation(inst).has_value());
  EXPECT_FALSE(db_->has_played(inst, j));
  EXPECT_TRUE(db_->installation(welcome).has_value());
}

TEST_P(Store, TestUsersAreFoundByNameAndSecretOnlyAndApprovalOutlastsReports) {
  GraphUser t = db_->add_test_user(GraphUser{"", "Tia Test", "Tia", "Test", "", ""}, "hash-1");
  db_->create_or_get_user(GraphUser{"", "Tom Teller", "Tom", "Teller", "", ""});
  EXPECT_EQ(db_->test_user("Tia Test", "hash-1")->id, t.id);
  EXPECT_FALSE(db_->test_user("Tia Test", "hash-2").has_value());
  EXPECT_FALSE(db_->test_user("Tom Teller", "hash-1").has_value());
  EXPECT_EQ(db_->add_test_user(GraphUser{"", "Tia Test", "", "", "", ""}, "hash-2").id, t.id);
  EXPECT_TRUE(db_->test_user("Tia Test", "hash-2").has_value());

  int64_t j = add("EN", "Borderline");
  for (int64_t i = 1; i <= 2; ++i) db_->report(j, i, 2);
  ASSERT_EQ(db_->joke(j)->status, JokeStatus::hidden);
  EXPECT_TRUE(db_->approve(j));
  for (int64_t i = 3; i <= 6; ++i) EXPECT_FALSE(db_->report(j, i, 2).now_hidden);
  EXPECT_EQ(db_->joke(j)->status, JokeStatus::published);
}

TEST_P(Store, EveryWriteThatChangesAnEditionsReplyMovesItsVersionOnly) {
  int64_t j = add("EN", "Counted");
  int64_t held = add("EN", "Held", "Anonym", JokeStatus::pending);
  add("RO", "Alta");
  struct Case {
    const char* what;
    std::function<void()> write;
    bool moves_en, moves_ro;
  } cases[] = {
      {"listen", [&] { db_->record_play(j, 7); }, true, false},
      {"vote", [&] { db_->cast_vote(j, "100", 7, true); }, true, false},
      {"report", [&] { db_->report(j, 7, 99); }, true, false},
      {"strong language", [&] { db_->set_strong(j, true); }, true, false},
      {"approval (counts move everywhere)", [&] { db_->set_status(held, JokeStatus::published); }, true, true},
      {"publish elsewhere", [&] { add("RO", "Inca una"); }, true, true},
      {"delete", [&] { db_->delete_joke(held); }, true, true},
      {"session (no list change)", [&] { db_->new_installation_with_session("EN"); }, false, false},
      {"second vote of a user", [&] { db_->cast_vote(j, "100", 8, false); }, false, false},
      {"listen to a missing joke", [&] { db_->record_play(999, 7); }, false, false},
  };
  for (const auto& c : cases) {
    uint64_t en = db_->content_version("EN"), ro = db_->content_version("RO"), all = db_->content_version();
    c.write();
    EXPECT_EQ(db_->content_version("EN") != en, c.moves_en) << c.what;
    EXPECT_EQ(db_->content_version("RO") != ro, c.moves_ro) << c.what;
    EXPECT_EQ(db_->content_version() != all, c.moves_en || c.moves_ro) << c.what;
  }
}

TEST_P(Store, GraphUsersGetDistinctIdsAndAreFoundAgainByName) {
  GraphUser a = db_->create_or_get_user(GraphUser{"", "Ana Pop", "Ana", "Pop", "ana@example.org", "female"});
  GraphUser b = db_->create_or_get_user(GraphUser{"", "Ion Pop", "Ion", "Pop", "ion@example.org", "male"});
  EXPECT_EQ(a.id, "100001000000001");
  EXPECT_EQ(b.id, "100001000000002");
  EXPECT_EQ(db_->create_or_get_user(GraphUser{"", "Ana Pop", "", "", "", ""}).id, a.id);
  EXPECT_EQ(db_->user(b.id)->email, "ion@example.org");
}

TEST_P(Store, ConcurrentPublishesAndApprovalsThroughTwoStoresGetEveryRankOnce) {
  auto second = open();
  std::vector<int64_t> held;
  for (int i = 0; i < 20; ++i) held.push_back(add("EN", "Held " + std::to_string(i), "Anonym", JokeStatus::pending));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      Storage& s = t % 2 ? *second : *db_;
      for (int i = 0; i < 20; ++i) s.add_joke(joke_for("EN", "T" + std::to_string(t) + "-" + std::to_string(i)));
    });
  }
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      Storage& s = t ? *second : *db_;
      for (size_t i = static_cast<size_t>(t); i < held.size(); i += 2) s.set_status(held[i], JokeStatus::published);
    });
  }
  for (auto& th : threads) th.join();
  auto list = db_->published("EN");
  ASSERT_EQ(list.size(), 180u);
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].rank, static_cast<int64_t>(i + 1)) << list[i].title;
}

TEST_P(Store, ConcurrentSignInsGetOneIdPerNameAndDistinctIds) {
  auto second = open();
  std::vector<std::vector<std::string>> seen(6);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&, t] {
      Storage& s = t % 2 ? *second : *db_;
      for (int n = 0; n < 15; ++n)
        seen[t].push_back(s.create_or_get_user(GraphUser{"", "User " + std::to_string(n), "", "", "", ""}).id);
    });
  }
  for (auto& th : threads) th.join();
  for (size_t t = 1; t < seen.size(); ++t) EXPECT_EQ(seen[t], seen[0]);
  EXPECT_EQ(std::set<std::string>(seen[0].begin(), seen[0].end()).size(), 15u);
}

TEST_P(Store, ASecondStoreOnTheDatabaseSeesListensAndVotesAtOnce) {
  int64_t j = add("EN", "Shared");
  auto second = open();
  ASSERT_EQ(titles(second->published("EN")), std::vector<std::string>{"Shared"});
  uint64_t before = second->content_version("EN");
  ASSERT_TRUE(db_->record_play(j, 7));
  ASSERT_EQ(db_->cast_vote(j, "100", 7, true), VoteResult::counted);
  EXPECT_NE(second->content_version("EN"), before);
  EXPECT_EQ(second->joke(j)->listens, 1);
  EXPECT_EQ(second->joke(j)->votes_plus, 1);
  EXPECT_EQ(second->heard_ids(7, "EN"), std::vector<int64_t>{j});
  EXPECT_EQ(second->cast_vote(j, "100", 8, false), VoteResult::already_voted);
  int64_t k = second->add_joke(joke_for("EN", "From the other"));
  EXPECT_EQ(titles(db_->published("EN")), (std::vector<std::string>{"Shared", "From the other"}));
  EXPECT_EQ(db_->joke(k)->rank, 2);
}

TEST_P(Store, AJokeAndItsFileAreStoredTogetherOrNotAtAll) {
  auto second = open();
  struct Case {
    const char* what;
    JokeStatus status;
    bool placed;
  } cases[] = {
      {"published, file placed", JokeStatus::published, true},
      {"published, no room for the file", JokeStatus::published, false},
      {"held, file placed", JokeStatus::pending, true},
      {"held, no room for the file", JokeStatus::pending, false},
  };
  for (const auto& c : cases) {
    size_t published_before = db_->published("EN").size(), held_before = db_->by_status(JokeStatus::pending).size();
    bool seen_while_placing = true;
    int unplaced = 0;
    int64_t id = db_->add_joke_placed(
        joke_for("EN", c.what, "Ana", c.status),
        [&](int64_t) {
          // While the file is being placed, no other reader can see the joke yet.
          seen_while_placing = second->published("EN").size() != published_before ||
                               second->by_status(JokeStatus::pending).size() != held_before;
          return c.placed;
        },
        [&](int64_t) { ++unplaced; });
    EXPECT_FALSE(seen_while_placing) << c.what;
    EXPECT_EQ(unplaced, 0) << c.what;
    EXPECT_EQ(id != 0, c.placed) << c.what;
    bool published = c.placed && c.status == JokeStatus::published, held = c.placed && c.status == JokeStatus::pending;
    EXPECT_EQ(second->published("EN").size(), published_before + (published ? 1 : 0)) << c.what;
    EXPECT_EQ(second->by_status(JokeStatus::pending).size(), held_before + (held ? 1 : 0)) << c.what;
    if (published) {
      EXPECT_EQ(second->published("EN").back().id, id) << c.what;
    }
  }
}

TEST_P(Store, LimitersOfTwoServersCountInTheStoreAsOne) {
  auto second = open();
  struct Case {
    int64_t limit, window_s;
    int asks;
  } cases[] = {{5, 3600, 12}, {1, 60, 3}, {30, 86400, 40}, {0, 3600, 2}};
  int64_t t = 1'700'000'000;
  for (const auto& c : cases) {
    const std::string name = "case" + std::to_string(c.limit);
    RateLimiter a(c.limit, c.window_s), b(c.limit, c.window_s);
    a.keep_counts_in(*db_, name);
    b.keep_counts_in(*second, name);
    int granted = 0;
    for (int i = 0; i < c.asks; ++i) granted += (i % 2 ? b : a).allow("10.0.0.1", t) ? 1 : 0;
    EXPECT_EQ(granted, std::min<int64_t>(c.limit, c.asks)) << name;
    EXPECT_FALSE(b.under_limit("10.0.0.1", t + 1)) << name;
    EXPECT_EQ(a.under_limit("10.0.0.2", t), c.limit > 0) << name;  // another key, its own count
    // A limiter made after a restart sees the same count; the next window starts from zero.
    RateLimiter again(c.limit, c.window_s);
    again.keep_counts_in(*second, name);
    EXPECT_FALSE(again.allow("10.0.0.1", t)) << name;
    EXPECT_EQ(again.allow("10.0.0.1", t + c.window_s), c.limit > 0) << name;
    t += 2 * 86400;
  }
}

TEST_P(Store, AnAccessReadsInOneStatementWhatItsSeparateReadsGive) {
  int64_t a = add("EN", "Heard and voted"), b = add("EN", "Heard"), elsewhere = add("RO", "Alta");
  int64_t inst = db_->new_installation();
  int64_t old_session = db_->new_session(inst, "EN");
  db_->touch(inst, old_session, 1000);
  int64_t live = db_->new_session(inst, "EN");
  db_->touch(inst, live, 5000);
  db_->record_play(a, inst);
  db_->record_play(b, inst);
  db_->record_play(elsewhere, inst);
  db_->cast_vote(a, "100", inst, true);
  db_->cast_vote(a, "101", inst, false);  // two users on one installation: the joke once
  struct Case {
    const char* what;
    int64_t installation, alive_since;
    std::string edition;
  } cases[] = {
      {"live session", inst, 4000, "EN"},        {"both sessions live: the later one", inst, 0, "EN"},
      {"every session old", inst, 6000, "EN"},   {"another edition", inst, 0, "RO"},
      {"unknown installation", 424242, 0, "EN"},
  };
  for (const auto& c : cases) {
    AccessState st = db_->access_state(c.installation, c.alive_since, c.edition);
    auto i = db_->installation(c.installation);
    auto s = db_->current_session(c.installation, c.alive_since);
    ASSERT_EQ(st.installation.has_value(), i.has_value()) << c.what;
    if (i) {
      EXPECT_EQ(st.installation->created, i->created) << c.what;
      EXPECT_EQ(st.installation->last_seen, i->last_seen) << c.what;
    }
    ASSERT_EQ(st.session.has_value(), s.has_value()) << c.what;
    if (s) {
      EXPECT_EQ(st.session->id, s->id) << c.what;
      EXPECT_EQ(st.session->installation, s->installation) << c.what;
      EXPECT_EQ(st.session->edition, s->edition) << c.what;
      EXPECT_EQ(st.session->last_seen, s->last_seen) << c.what;
    }
    EXPECT_EQ(st.version, db_->content_version(c.edition)) << c.what;
    EXPECT_EQ(st.heard, db_->heard_ids(c.installation, c.edition)) << c.what;
    EXPECT_EQ(st.voted, db_->voted_ids(c.installation, c.edition)) << c.what;
    // Read at once (a local file only): the same answer.
    auto quick = db_->access_state_at_once(c.installation, c.alive_since, c.edition);
    ASSERT_EQ(quick.has_value(), GetParam() == Backend::sqlite) << c.what;
    if (!quick) continue;
    EXPECT_EQ(quick->installation.has_value(), st.installation.has_value()) << c.what;
    EXPECT_EQ(quick->session ? quick->session->id : -1, st.session ? st.session->id : -1) << c.what;
    EXPECT_EQ(quick->version, st.version) << c.what;
    EXPECT_EQ(quick->list_version, st.list_version) << c.what;
    EXPECT_EQ(quick->heard, st.heard) << c.what;
    EXPECT_EQ(quick->voted, st.voted) << c.what;
  }
  EXPECT_EQ(db_->access_state(inst, 4000, "EN").session->id, live);
  EXPECT_EQ(db_->access_state(inst, 0, "EN").session->id, live);
  EXPECT_EQ(db_->access_state(inst, 4000, "EN").heard, (std::vector<int64_t>{a, b}));
}

TEST(OpenBackoff, WaitsDoubleFromFiftyMillisecondsToOneSecondAndEndOnSuccess) {
  using std::chrono::milliseconds;
  struct Case {
    int failures;
    milliseconds wait;
  } cases[] = {{0, milliseconds{0}},   {1, milliseconds{50}},   {2, milliseconds{100}},  {3, milliseconds{200}},
               {5, milliseconds{800}}, {6, milliseconds{1000}}, {40, milliseconds{1000}}};
  for (const auto& c : cases) EXPECT_EQ(OpenBackoff::delay_after(c.failures), c.wait) << c.failures;

  OpenBackoff b;
  const auto t0 = OpenBackoff::Clock::now();
  EXPECT_TRUE(b.may_try(t0));
  b.failed(t0);
  b.failed(t0);  // two in a row: 100 ms
  EXPECT_FALSE(b.may_try(t0 + milliseconds{99}));
  EXPECT_TRUE(b.may_try(t0 + milliseconds{100}));
  b.succeeded();
  EXPECT_TRUE(b.may_try(t0));
  EXPECT_EQ(b.failures(), 0);
}

class ServerStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/jr-storage-test-XXXXXX";
    dir_ = mkdtemp(tmpl);
    path_ = dir_ + "/jokes.sqlite";
    db_ = std::make_unique<SqliteStorage>(path_);
  }
  void TearDown() override {
    db_.reset();
    std::filesystem::remove_all(dir_);
  }
  int64_t add(const std::string& edition, const std::string& title) { return db_->add_joke(joke_for(edition, title)); }
  std::string dir_, path_;
  std::unique_ptr<SqliteStorage> db_;
};

TEST_F(ServerStorage, ReopeningKeepsDataAndSchemaVersionAndUsesWal) {
  add("EN", "Kept");
  db_.reset();
  db_ = std::make_unique<SqliteStorage>(path_);
  EXPECT_EQ(titles(db_->published("EN")), std::vector<std::string>{"Kept"});
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), SqliteStorage::schema_version());
  sqlite3_finalize(st);
  sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(raw);
}

TEST_F(ServerStorage, AFirstVersionDatabaseKeepsItsUsersAndContinuesTheirIds) {
  add("EN", "Old joke");
  db_.reset();
  // Back to the first schema: what a server of that time left behind, with one local user.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
  const char* back =
      "DROP TABLE installation_networks; DROP TABLE limit_counts; DROP TABLE desk_sessions; DROP TABLE moderators; "
      "DROP TABLE audit;"
      "DROP TABLE daily_listens; DROP TABLE edition_versions; DROP TABLE counters; DROP TABLE test_users;"
      "DROP INDEX events_created;"
      "DROP INDEX sessions_last_seen; DROP INDEX installations_last_seen; ALTER TABLE sessions DROP COLUMN last_seen;"
      "ALTER TABLE installations DROP COLUMN last_seen; ALTER TABLE jokes DROP COLUMN reviewed; PRAGMA user_version=1;"
      "INSERT INTO users VALUES('100001000000007', 'Old Timer', 'Old', 'Timer', '', 'male', 0);";
  ASSERT_EQ(sqlite3_exec(raw, back, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  db_ = std::make_unique<SqliteStorage>(path_);
  EXPECT_EQ(titles(db_->published("EN")), std::vector<std::string>{"Old joke"});
  EXPECT_EQ(db_->create_or_get_user(GraphUser{"", "Old Timer", "", "", "", ""}).id, "100001000000007");
  EXPECT_EQ(db_->create_or_get_user(GraphUser{"", "New Comer", "", "", "", ""}).id, "100001000000008");
  uint64_t v = db_->content_version("EN");
  add("EN", "New joke");
  EXPECT_NE(db_->content_version("EN"), v);
}

TEST_P(Store, DeskModeratorsSessionsAndAuditRoundTripAndANewPasswordEndsSessions) {
  db_->set_moderator("Ana", "$argon2id$first");
  db_->set_moderator("Dan", "$argon2id$dan");
  EXPECT_EQ(db_->moderator_password_hash("Ana"), "$argon2id$first");
  EXPECT_FALSE(db_->moderator_password_hash("ana"));  // names match exactly
  db_->add_desk_session("hash-a", "Ana", 100);
  db_->add_desk_session("hash-d", "Dan", 200);
  auto second = open();  // another server on the same database knows the session
  ASSERT_TRUE(second->desk_session("hash-a"));
  EXPECT_EQ(second->desk_session("hash-a")->moderator, "Ana");
  EXPECT_EQ(second->desk_session("hash-a")->created, 100);
  db_->set_moderator("Ana", "$argon2id$second");
  EXPECT_EQ(db_->moderator_password_hash("Ana"), "$argon2id$second");
  EXPECT_FALSE(db_->desk_session("hash-a"));
  EXPECT_TRUE(db_->desk_session("hash-d"));
  db_->end_desk_session("hash-d");
  EXPECT_FALSE(db_->desk_session("hash-d"));
  db_->add_desk_session("hash-old", "Dan", 1000);
  db_->add_desk_session("hash-new", "Dan", 2000);
  EXPECT_EQ(db_->end_desk_sessions_before(2000), 1);
  EXPECT_FALSE(db_->desk_session("hash-old"));
  EXPECT_TRUE(db_->desk_session("hash-new"));
  EXPECT_EQ(db_->moderators(), (std::vector<std::string>{"Ana", "Dan"}));
  EXPECT_TRUE(db_->remove_moderator("Dan"));
  EXPECT_FALSE(db_->remove_moderator("Dan"));
  EXPECT_FALSE(db_->desk_session("hash-new"));
  EXPECT_FALSE(db_->moderator_password_hash("Dan"));
  EXPECT_EQ(db_->moderators(), std::vector<std::string>{"Ana"});

  db_->record_audit("Ana", "approve", 7, "", 300);
  db_->record_audit("Dan", "reject", 8, "it's; DROP TABLE jokes", 301);
  auto audit = second->audit_entries(10);
  ASSERT_EQ(audit.size(), 2u);
  EXPECT_EQ(audit[0].moderator, "Dan");
  EXPECT_EQ(audit[0].action, "reject");
  EXPECT_EQ(audit[0].joke, 8);
  EXPECT_EQ(audit[0].detail, "it's; DROP TABLE jokes");
  EXPECT_EQ(audit[1].created, 300);
  EXPECT_EQ(second->audit_entries(1).size(), 1u);
}

TEST_P(Store, DailyCountsGiveJokesPublishedAndHeardPerDay) {
  int64_t today = static_cast<int64_t>(std::time(nullptr)) / 86400;
  NewJoke old = joke_for("EN", "Old", "Ana", JokeStatus::published);
  old.created = (today - 3) * 86400 + 100;
  int64_t old_id = db_->add_joke(old);
  int64_t a = add("EN", "Today 1"), b = add("FR", "Today 2");
  add("EN", "Waiting", "Ana", JokeStatus::pending);
  for (int64_t id : {a, a, b, old_id}) ASSERT_TRUE(db_->record_play(id, 0));
  db_->record_event("radio_play", 0, "EN", "");
  auto days = db_->daily_counts((today - 5) * 86400);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].day, today - 3);
  EXPECT_EQ(days[0].published, 1);
  EXPECT_EQ(days[0].heard, 0);
  EXPECT_EQ(days[1].day, today);
  EXPECT_EQ(days[1].published, 2);
  EXPECT_EQ(days[1].heard, 4);
  EXPECT_EQ(days[1].radio_starts, 1);
  EXPECT_EQ(db_->daily_counts((today - 1) * 86400).size(), 1u);
}

// Through a pooler in transaction mode a statement may run on a database connection that never
// saw it: it is prepared there and run; inside a transaction it is not needed at all. Every
// process gives a text the same name, so one prepared by another client serves.
TEST(PooledStatements, AConnectionThatLacksAStatementPreparesItAndATransactionNeedsNone) {
  std::string why;
  const std::string uri = test::fresh_postgres_database(&why);
  if (uri.empty() && test::services_required()) FAIL() << why;
  if (uri.empty()) GTEST_SKIP() << why;
  PgConnection c(uri, PgStatements::pooled), other(uri, PgStatements::pooled);
  c.exec("CREATE TABLE t(a BIGINT)");
  auto insert = [&](int64_t v) { Query(c, "INSERT INTO t VALUES (?)").bind(v).run(); };
  auto count = [&](SqlConnection& on) {
    Query q(on, "SELECT count(*), COALESCE(sum(a), 0) FROM t");
    return q.row() ? q.i64(0) * 1000 + q.i64(1) : -1;
  };
  auto prepared_names = [](SqlConnection& on) {
    std::set<std::string> names;
    Query q(on, "SELECT name FROM pg_prepared_statements WHERE name LIKE 'jr\\_%'");
    while (q.row()) names.insert(q.text(0));
    return names;
  };
  struct Case {
    const char* what;
    bool lost;         // the connection lost its statements (DEALLOCATE ALL: a fresh one behind the pooler)
    bool transaction;  // the insert runs inside one
    int64_t expected;  // count * 1000 + sum after it
  } cases[] = {
      {"first run", false, false, 1001},
      {"again", false, false, 2003},
      {"on a connection that lacks it", true, false, 3006},
      {"inside a transaction on one that lacks it", true, true, 4010},
  };
  int64_t v = 0;
  for (const auto& k : cases) {
    if (k.lost) c.exec("DEALLOCATE ALL");
    ++v;
    if (k.transaction) {
      c.begin();
      insert(v);
      c.commit();
    } else {
      insert(v);
    }
    EXPECT_EQ(count(c), k.expected) << k.what;
  }
  EXPECT_TRUE(c.usable());
  // Since the last loss only the count and this look were prepared (the insert ran unnamed in
  // its transaction), and another process names those two texts alike.
  count(other);
  const auto mine = prepared_names(c), theirs = prepared_names(other);
  EXPECT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine, theirs);
}

TEST_P(Store, AnInstallationsNetworksAreSharedKeptToTheSixteenNewestAndForgottenByAge) {
  int64_t a = db_->new_installation(), b = db_->new_installation();
  db_->note_network(a, "192.0.2.0/24", 1000);
  db_->note_network(a, "192.0.2.0/24", 900);  // an older note does not move it back
  auto other = open();                        // another server on the same database
  EXPECT_EQ(other->network_seen_at(a, "192.0.2.0/24"), std::optional<int64_t>(1000));
  EXPECT_EQ(other->network_seen_at(b, "192.0.2.0/24"), std::nullopt);
  EXPECT_EQ(other->network_seen_at(a, "198.51.100.0/24"), std::nullopt);
  // Seventeen more networks: the least recently seen go, the newest sixteen stay.
  for (int i = 1; i <= 17; ++i) other->note_network(a, "2001:db8:0:" + std::to_string(i) + "::/64", 1000 + i);
  EXPECT_EQ(db_->network_seen_at(a, "192.0.2.0/24"), std::nullopt);
  EXPECT_EQ(db_->network_seen_at(a, "2001:db8:0:1::/64"), std::nullopt);
  for (int i = 2; i <= 17; ++i)
    EXPECT_EQ(db_->network_seen_at(a, "2001:db8:0:" + std::to_string(i) + "::/64"), std::optional<int64_t>(1000 + i));
  db_->note_network(b, "192.0.2.0/24", 5000);  // another installation keeps its own
  EXPECT_EQ(db_->forget_networks_before(1010), 8);
  EXPECT_EQ(db_->network_seen_at(a, "2001:db8:0:9::/64"), std::nullopt);
  EXPECT_EQ(db_->network_seen_at(a, "2001:db8:0:10::/64"), std::optional<int64_t>(1010));
  EXPECT_EQ(db_->network_seen_at(b, "192.0.2.0/24"), std::optional<int64_t>(5000));
}

TEST_P(Store, AmountsAddedByTwoServersAtOnceMakeOneCountPerWindow) {
  auto other = open();
  std::vector<std::thread> adders;
  for (Storage* store : {db_.get(), other.get()})
    adders.emplace_back([store] {
      for (int i = 0; i < 20; ++i) store->add_to_count("held_network/192.0.2.0/24", 86400, 1000 + i);
    });
  for (auto& t : adders) t.join();
  EXPECT_EQ(db_->counted("held_network/192.0.2.0/24", 86400), 2 * (20 * 1000 + 190));
  EXPECT_EQ(other->add_to_count("held_network/192.0.2.0/24", 2 * 86400, 7), 7);  // the next day starts anew
  EXPECT_EQ(db_->counted("held_network/198.51.100.0/24", 86400), 0);
}

}  // namespace
}  // namespace jr::server

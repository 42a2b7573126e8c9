// Access reads answered from memory: the WAL index header as a change mark (its copies must
// agree), the kept reads it tells, and on a real file every commit, of this store or of another
// one on the same file (another process's connections), seen by the next read at once.
#include "server/storage/sqlite/access_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "server/storage/sqlite/sqlite_storage.h"
#include "server/storage/sqlite/wal_mark.h"
#include "support/new_joke.h"

namespace jr::server::test {
namespace {

// Checks the cache that answers access reads from memory, first on hand-made values, then on real
// database files. The helpers build on each other: index_head makes 96 bytes holding two 48-byte
// header copies, mark turns them into a WalMark, and state_with_session gives a state to keep
// under it. A kept read may be told only while the mark it was kept under still stands, so the
// later tests commit through one store and compare the next read of another. The real-file tests
// work in a fresh folder under /tmp, removed at the end.
std::string index_head(unsigned char first, unsigned char second, unsigned char is_init = 1) {
  std::string h(96, '\0');
  h[0] = static_cast<char>(first);
  h[48] = static_cast<char>(second);
  h[12] = h[60] = static_cast<char>(is_init);
  return h;
}

TEST(WalMark, IsTheIndexHeaderOnlyWhenItsCopiesAgreeAndItIsSetUp) {
  struct Case {
    const char* what;
    std::string head;
    bool known;
  } cases[] = {
      {"both copies alike", index_head(7, 7), true},
      {"a commit under way: the copies differ", index_head(7, 8), false},
      {"not set up yet", index_head(7, 7, 0), false},
      {"too short", index_head(7, 7).substr(0, 95), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    auto m = wal_mark_of(c.head);
    // The assertion names the case by its text, since the cases share one loop. The 95-byte head
    // is one byte short of both copies, so it must give no mark even though the bytes present
    // agree.
    ASSERT_EQ(m.has_value(), c.known) << c.what;
    if (m) {
      EXPECT_EQ((*m)[0], 7) << c.what;
    }
  }
  // Two settled headers with different content must give different marks, or a commit would go
  // unnoticed.
  EXPECT_NE(*wal_mark_of(index_head(7, 7)), *wal_mark_of(index_head(9, 9)));
}

// The copies match and the set-up byte is 1, so the dereference holds for whatever v is given;
// different values stand for different commits.
WalMark mark(unsigned char v) {
  return *wal_mark_of(index_head(v, v));
}

// One time serves as last_seen of both installation and session, so a test moves the alive_since
// window against a single number.
AccessState state_with_session(int64_t session_seen) {
  AccessState st;
  st.installation = Installation{5, 100, session_seen};
  st.session = Session{11, 5, "EN", "", session_seen};
  st.version = 3;
  st.heard = {1, 2};
  return st;
}

TEST(AccessCache, TellsAKeptReadOnlyUnderItsMarkForItsEditionAndAWindowThatBeganNoLater) {
  using Clock = AccessCache::Clock;
  // Taken once and passed in as the time of both keep and find, so age is exact and the test needs
  // no sleep.
  const Clock::time_point t0 = Clock::now();
  struct Case {
    const char* what;
    int64_t installation;
    const char* edition;
    int64_t alive_since;
    unsigned char mark;
    // Added to t0 for the find. At exactly kMaxAge the read is already too old to tell.
    Clock::duration later;
    bool told;
    bool session;
  } cases[] = {
      {"the same question", 5, "EN", 1000, 1, {}, true, true},
      {"a later window the session is still in", 5, "EN", 1500, 1, std::chrono::milliseconds(10), true, true},
      {"a window past the session: none, as the read gives", 5, "EN", 2001, 1, {}, true, false},
      {"an earlier window: sessions the read left out", 5, "EN", 999, 1, {}, false, false},
      {"a commit since (another mark)", 5, "EN", 1000, 2, {}, false, false},
      {"another edition", 5, "RO", 1000, 1, {}, false, false},
      {"another installation", 6, "EN", 1000, 1, {}, false, false},
      {"a second later", 5, "EN", 1000, 1, AccessCache::kMaxAge, false, false},
  };
  for (const auto& c : cases) {
    AccessCache cache;
    // Kept for a window from 1000 with the session last seen at 2000. Asking from 1500 still finds
    // the session, from 2001 tells the state without it, and from 999 tells nothing, as the kept
    // read can't speak for sessions seen before 1000.
    cache.keep(5, "EN", 1000, mark(1), t0, state_with_session(2000));
    auto st = cache.find(c.installation, c.edition, c.alive_since, mark(c.mark), t0 + c.later);
    ASSERT_EQ(st.has_value(), c.told) << c.what;
    if (!st) continue;
    EXPECT_EQ(st->session.has_value(), c.session) << c.what;
    EXPECT_EQ(st->heard, (std::vector<int64_t>{1, 2})) << c.what;
    EXPECT_EQ(st->version, 3u) << c.what;
  }
  // A read under a new mark drops what was kept under the old one.
  AccessCache cache;
  cache.keep(5, "EN", 1000, mark(1), t0, state_with_session(2000));
  cache.keep(6, "EN", 1000, mark(2), t0, state_with_session(2000));
  // One entry, not two: keeping installation 6 under mark 2 threw out installation 5 from mark 1.
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_FALSE(cache.find(5, "EN", 1000, mark(2), t0));
  // Memory is bounded by the jokes kept too: a listener of a huge edition is not kept, and one
  // that would pass the bound makes room first.
  AccessState big = state_with_session(2000);
  // Just over half the bound, so one such state fits and two do not: with a bound of 100, 51 + 51
  // = 102. Keeping 8 must therefore push out 7.
  big.heard.assign(AccessCache::kMaxIds / 2 + 1, 7);
  cache.keep(7, "EN", 1000, mark(2), t0, big);
  cache.keep(8, "EN", 1000, mark(2), t0, big);
  EXPECT_TRUE(cache.find(8, "EN", 1000, mark(2), t0));
  EXPECT_FALSE(cache.find(7, "EN", 1000, mark(2), t0));
  // Over the bound on its own. It must be refused without making room first, which is why 8 is
  // still found below.
  big.heard.assign(AccessCache::kMaxIds + 1, 7);
  cache.keep(9, "EN", 1000, mark(2), t0, big);
  EXPECT_FALSE(cache.find(9, "EN", 1000, mark(2), t0));
  EXPECT_TRUE(cache.find(8, "EN", 1000, mark(2), t0));
}

// A failed ASSERT here leaves only this helper, and the caller's loop goes on. The has_value
// checks come first so that neither optional is dereferenced when empty.
void expect_same(const AccessState& a, const AccessState& b, const std::string& what) {
  ASSERT_EQ(a.installation.has_value(), b.installation.has_value()) << what;
  if (a.installation) {
    EXPECT_EQ(a.installation->last_seen, b.installation->last_seen) << what;
  }
  ASSERT_EQ(a.session.has_value(), b.session.has_value()) << what;
  if (a.session) {
    EXPECT_EQ(a.session->id, b.session->id) << what;
    EXPECT_EQ(a.session->last_seen, b.session->last_seen) << what;
    EXPECT_EQ(a.session->verified_user, b.session->verified_user) << what;
  }
  EXPECT_EQ(a.version, b.version) << what;
  EXPECT_EQ(a.list_version, b.list_version) << what;
  EXPECT_EQ(a.heard, b.heard) << what;
  EXPECT_EQ(a.voted, b.voted) << what;
}

TEST(AccessCache, EveryCommitOfThisStoreOrAnotherOnTheFileIsSeenByTheNextReadAtOnce) {
  // mkdtemp writes the chosen name into its argument, so this must be a writable array and not a
  // string literal.
  char tmpl[] = "/tmp/jr-access-cache-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  {
    const std::string path = dir + "/jokes.sqlite";
    SqliteStorage store(path);
    SqliteStorage other(path);  // its own connections, as another process has
    int64_t a = store.add_joke(en_joke("First"));
    int64_t held = store.add_joke(en_joke("Held", JokeStatus::pending));
    int64_t inst = store.new_installation_with_session("EN");
    // The cases capture this by reference. The new-session case replaces it and the later verify
    // case uses the new id, so the order of the cases matters.
    int64_t session = store.current_session(inst, 0)->id;
    WalMarkReader marks(path);
    const auto before = marks.read();
    ASSERT_TRUE(before);
    (void)store.access_state_at_once(inst, 0, "EN");
    // If reading moved the mark, no kept read would ever match again.
    EXPECT_EQ(marks.read(), before) << "a read commits nothing";
    struct Case {
      const char* what;
      // Runs inside the loop, not when the table is built, so each write falls between a kept read
      // and the next one.
      std::function<void()> write;
    } cases[] = {
        {"nothing moved", [] {}},
        {"a listen here", [&] { store.record_play(a, inst); }},
        {"a vote from another process", [&] { other.cast_vote(a, "100", inst, true); }},
        {"a touch here", [&] { store.touch(inst, session, 1'900'000'000); }},
        {"a new session from another process", [&] { session = other.new_session(inst, "EN"); }},
        {"a joke approved from another process", [&] { other.approve(held); }},
        {"a verified session here", [&] { store.verify_session(session, "100"); }},
        {"the joke hidden from another process", [&] { other.set_status(a, JokeStatus::hidden); }},
    };
    for (const auto& c : cases) {
      auto first = store.access_state_at_once(inst, 0, "EN");  // kept under the mark before the write
      ASSERT_TRUE(first) << c.what;
      c.write();
      for (int i = 0; i < 2; ++i) {  // read anew, then told from memory
        auto quick = store.access_state_at_once(inst, 0, "EN");
        ASSERT_TRUE(quick) << c.what;
        expect_same(*quick, store.access_state(inst, 0, "EN"), c.what);
      }
    }
  }
  // The stores and the mark reader went out of scope with the block above, so the files are closed
  // before the folder goes.
  std::filesystem::remove_all(dir);
}

TEST(AccessCache, ADatabaseNamedThroughALinkReadsTheIndexBesideTheRealFile) {
  char tmpl[] = "/tmp/jr-access-link-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  {
    const std::string real = dir + "/jokes.sqlite", link = dir + "/link.sqlite";
    // Opened first and left open, because the copy below needs the -shm file that SQLite keeps
    // beside the real database while it is in use.
    SqliteStorage other(real);
    std::filesystem::create_symlink(real, link);
    // An index left beside the link's name: a mark read there would never move.
    std::filesystem::copy_file(real + "-shm", link + "-shm");
    SqliteStorage store(link);
    int64_t a = other.add_joke(en_joke("First"));
    int64_t inst = other.new_installation_with_session("EN");
    // Puts a read with no listens into memory before the play is recorded.
    ASSERT_TRUE(store.access_state_at_once(inst, 0, "EN"));
    other.record_play(a, inst);
    auto quick = store.access_state_at_once(inst, 0, "EN");
    ASSERT_TRUE(quick);
    // With a mark taken from the copied index, the earlier read would be told again and heard
    // would be empty.
    EXPECT_EQ(quick->heard, (std::vector<int64_t>{a}));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace jr::server::test

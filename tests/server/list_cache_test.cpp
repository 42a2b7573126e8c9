// The server's kept joke list: listens, votes and reports that hide nothing bring the counters
// up to date without reading the list again; what changes the list itself (a new joke, a hidden
// one, strong language) builds it anew. Every reply shows the counts as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "server/protocol/protocol.h"
#include "server/storage/sql_storage.h"
#include "server/storage/sqlite/sqlite_connection.h"
#include "server/storage/sqlite/sqlite_schema.h"
#include "support/server_fixture.h"

namespace jr::server::test {
namespace {

// A SQLite store that counts how often the list is read whole.
class CountingStore final : public SqlStorage {
 public:
  explicit CountingStore(const std::string& path)
      : SqlStorage([path] { return std::make_unique<SqliteConnection>(path); },
                   [path](SqlConnection& c) { migrate_sqlite(c, path); }) {}
  std::vector<JokeRecord> published(const std::string& edition) override {
    ++lists;
    return SqlStorage::published(edition);
  }
  int lists = 0;
};

NewJoke joke(const std::string& title, const std::string& teller_id) {
  NewJoke j;
  j.edition = "EN";
  j.title = title;
  j.teller_name = "Teller " + teller_id;
  j.teller_id = teller_id;
  j.rate = "1";
  j.background = "backgr_1";
  j.length_s = 3;
  j.status = JokeStatus::published;
  return j;
}

TEST(ListCache, CountersMoveWithoutReadingTheListAgainAndListChangesRebuildIt) {
  char tmpl[] = "/tmp/jr-list-cache-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  {
    CountingStore store(dir + "/jokes.sqlite");
    MediaStore media(dir + "/media");
    ServerSettings settings;
    settings.reports.hide_threshold = 2;
    Protocol protocol(store, media, settings);
    int64_t a = store.add_joke(joke("First", "100")), b = store.add_joke(joke("Second", "200"));
    int64_t listener = store.new_installation_with_session("EN");
    auto access = [&] {
      RequestForm f{"access|ORG|en_US", kNoLogin, std::to_string(listener), "ANDROID", "A_34", "EN", "10.0.0.1"};
      return parse_list_reply(protocol.handle(f).text());
    };
    ASSERT_EQ(access().jokes.size(), 2u);
    ASSERT_EQ(store.lists, 1);

    struct Case {
      const char* what;
      std::function<void()> write;
      bool rebuilds;
      size_t jokes;
      std::string a_listens, a_plus;
    } cases[] = {
        {"a listen", [&] { store.record_play(a, 7); }, false, 2, "1", "0"},
        {"a vote", [&] { store.cast_vote(a, "555", 7, true); }, false, 2, "1", "1"},
        {"a report that hides nothing", [&] { store.report(b, 7, 2); }, false, 2, "1", "1"},
        {"another listen", [&] { store.record_play(a, 8); }, false, 2, "2", "1"},
        {"strong language", [&] { store.set_strong(a, true); }, true, 2, "2", "1"},
        {"a report that hides", [&] { store.report(b, 8, 2); }, true, 1, "2", "1"},
        {"a new joke", [&] { store.add_joke(joke("Third", "300")); }, true, 2, "2", "1"},
        {"a vote after the rebuild", [&] { store.cast_vote(a, "556", 8, true); }, false, 2, "2", "2"},
    };
    for (const auto& c : cases) {
      int before = store.lists;
      c.write();
      ListReply r = access();
      ASSERT_TRUE(r.ok) << c.what;
      EXPECT_EQ(store.lists != before, c.rebuilds) << c.what;
      ASSERT_EQ(r.jokes.size(), c.jokes) << c.what;
      EXPECT_EQ(r.jokes[0][6], c.a_listens) << c.what;
      EXPECT_EQ(r.jokes[0][9], c.a_plus) << c.what;
      // The tellers' standing follows the votes too: teller 100 (joke a, plus votes only) leads.
      if (c.a_plus == "0") continue;
      ASSERT_FALSE(r.tellers.empty()) << c.what;
      EXPECT_EQ(r.tellers[0][1], "100") << c.what;
      EXPECT_EQ(r.tellers[0][3], c.a_plus) << c.what;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace jr::server::test

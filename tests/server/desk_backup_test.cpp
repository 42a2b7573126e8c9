// Backups that restore: taken while jokes, votes and approvals keep coming, restored into a fresh
// folder, then compared joke by joke, vote by vote and file by file; and the password split that
// keeps a PostgreSQL password off the command line of pg_dump.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "server/base/editions.h"
#include "server/storage/backup.h"
#include "server/storage/open_storage.h"
#include "support/pg_test_server.h"
#include "support/server_fixture.h"

namespace jr::server::test {
namespace {

namespace fs = std::filesystem;

TEST(BackupUri, PasswordsLeaveTheUriForTheEnvironment) {
  struct Case {
    const char* uri;
    const char* without;
    const char* password;
  } cases[] = {
      {"postgresql://jokes:s3cret@127.0.0.1:5432/jokes", "postgresql://jokes@127.0.0.1:5432/jokes", "s3cret"},
      {"postgresql://jokes@127.0.0.1:5432/jokes", "postgresql://jokes@127.0.0.1:5432/jokes", ""},
      {"postgres://u:p@h/db?options=-csearch_path%3Dt1", "postgres://u@h/db?options=-csearch_path%3Dt1", "p"},
      {"postgresql://h:5432/db", "postgresql://h:5432/db", ""},
      {"postgresql://h/db?x=a@b", "postgresql://h/db?x=a@b", ""},
      {"jokes.sqlite", "jokes.sqlite", ""},
  };
  for (const auto& c : cases) {
    UriParts u = split_uri_password(c.uri);
    EXPECT_EQ(u.uri, c.without) << c.uri;
    EXPECT_EQ(u.password, c.password) << c.uri;
  }
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every joke of a store, by id.
std::map<int64_t, JokeRecord> all_jokes(Storage& s) {
  std::map<int64_t, JokeRecord> out;
  for (const auto& e : all_editions())
    for (auto& j : s.published(std::string(e.code))) out[j.id] = j;
  for (JokeStatus st : {JokeStatus::pending, JokeStatus::hidden, JokeStatus::rejected})
    for (auto& j : s.by_status(st)) out[j.id] = j;
  return out;
}

// Every file under a folder, by relative path.
std::map<std::string, std::string> all_files(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = read_all(e.path());
  return out;
}

// Votes as the rows count them, per joke (a torn copy disagrees with the jokes' counters).
std::map<int64_t, int64_t> vote_rows(const std::string& db) {
  sqlite3* c = nullptr;
  sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(c, "SELECT joke, COUNT(*) FROM votes WHERE plus = 1 GROUP BY joke", -1, &st, nullptr);
  std::map<int64_t, int64_t> out;
  while (sqlite3_step(st) == SQLITE_ROW) out[sqlite3_column_int64(st, 0)] = sqlite3_column_int64(st, 1);
  sqlite3_finalize(st);
  sqlite3_close(c);
  return out;
}

class Backup : public ServerFixture {
 protected:
  std::string db() { return dir_ + "/jokes.sqlite"; }
  int64_t held_joke(const std::string& title) {
    NewJoke j;
    j.edition = "FR";
    j.title = title;
    j.teller_name = "Anonym";
    j.teller_id = "anonym";
    j.rate = "1";
    j.background = "backgr_1";
    j.length_s = 4;
    j.status = JokeStatus::pending;
    int64_t id = server_->storage().add_joke(j);
    server_->media().put("fr", id, "ID3-held-" + std::to_string(id), false);
    return id;
  }
  void vote(int64_t joke, int64_t n) {
    server_->storage().cast_vote(joke, "1000010000" + std::to_string(100000 + n), 1000 + n, true);
  }
};

TEST_F(Backup, TakenUnderWritesItRestoresEveryJokeVoteAndFileItHolds) {
  std::vector<int64_t> ids;
  for (int i = 0; i < 12; ++i) ids.push_back(add_joke(i % 2 ? "EN" : "RO", "Joke " + std::to_string(i)));
  for (int i = 0; i < 6; ++i) ids.push_back(held_joke("Held " + std::to_string(i)));
  int64_t voter = 0;
  for (int64_t id : ids)
    for (int v = 0; v < 3; ++v) vote(id, ++voter);
  auto before = all_jokes(server_->storage());

  // Writers: new jokes, votes, and held uploads approved (their files move) the whole time.
  std::atomic<bool> stop{false};
  std::atomic<int> writes{0};
  std::thread load([&] {
    for (int n = 0; !stop; ++n) {
      int64_t id =
          n % 3 == 0 ? held_joke("Late held " + std::to_string(n)) : add_joke("EN", "Late " + std::to_string(n));
      vote(id, 100000 + n);
      vote(ids[static_cast<size_t>(n) % ids.size()], 200000 + n);
      if (n % 3 == 0 && n % 2 == 0) server_->media().publish("fr", id) && server_->storage().approve(id);
      ++writes;
    }
  });
  while (writes < 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::string out = dir_ + "/backup-1";
  BackupReport taken = backup_station(db(), dir_ + "/media", out);
  int during = writes.load();
  while (writes < during + 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop = true;
  load.join();
  EXPECT_EQ(taken.kind, "sqlite");

  std::string fresh = dir_ + "/restored";
  BackupReport back = restore_station(out, fresh + "/jokes.sqlite", fresh + "/media");
  auto restored_store = open_storage(fresh + "/jokes.sqlite");
  auto restored = all_jokes(*restored_store);
  EXPECT_EQ(back.jokes, static_cast<int64_t>(restored.size()));
  auto live = all_jokes(server_->storage());
  EXPECT_GT(live.size(), restored.size());  // the writers went on after the copy
  for (const auto& [id, j] : before) {
    ASSERT_TRUE(restored.count(id)) << "joke " << id << " lost";
    EXPECT_EQ(restored[id].title, j.title);
    EXPECT_GE(restored[id].votes_plus, j.votes_plus);
  }
  auto rows = vote_rows(fresh + "/jokes.sqlite");
  MediaStore restored_media(fresh + "/media");
  for (const auto& [id, j] : restored) {
    EXPECT_EQ(j.votes_plus, rows[id]) << "joke " << id << ": counter and vote rows disagree";
    EXPECT_LE(j.votes_plus, live[id].votes_plus);
    const Edition* e = find_edition(j.edition);
    fs::path file =
        j.status == JokeStatus::published ? restored_media.published_path(e->path, id) : restored_media.held_path(id);
    ASSERT_TRUE(fs::exists(file)) << "joke " << id << " (" << status_name(j.status) << ") has no audio";
    fs::path live_file = fs::exists(server_->media().published_path(e->path, id))
                             ? server_->media().published_path(e->path, id)
                             : server_->media().held_path(id);
    EXPECT_EQ(read_all(file), read_all(live_file)) << "joke " << id;
  }

  // With the writers stopped, a second backup restores to exactly the live station.
  std::string out2 = dir_ + "/backup-2", fresh2 = dir_ + "/restored-2";
  backup_station(db(), dir_ + "/media", out2);
  restore_station(out2, fresh2 + "/jokes.sqlite", fresh2 + "/media");
  auto again = all_jokes(*open_storage(fresh2 + "/jokes.sqlite"));
  ASSERT_EQ(again.size(), live.size());
  for (const auto& [id, j] : live) {
    const JokeRecord& r = again[id];
    EXPECT_EQ(std::tie(r.title, r.edition, r.teller_id, r.votes_plus, r.votes_minus, r.listens, r.rank),
              std::tie(j.title, j.edition, j.teller_id, j.votes_plus, j.votes_minus, j.listens, j.rank))
        << "joke " << id;
    EXPECT_EQ(r.status, j.status) << "joke " << id;
  }
  EXPECT_EQ(all_files(fresh2 + "/media"), all_files(dir_ + "/media"));
}

TEST_F(Backup, RefusesToOverwriteAndRejectsABackupOfTheWrongKind) {
  add_joke("EN", "Only one");
  std::string out = dir_ + "/b";
  backup_station(db(), dir_ + "/media", out);
  EXPECT_THROW(backup_station(db(), dir_ + "/media", out), std::runtime_error);                   // not empty
  EXPECT_THROW(restore_station(out, db(), dir_ + "/elsewhere"), std::runtime_error);              // database exists
  EXPECT_THROW(restore_station(out, dir_ + "/new.sqlite", dir_ + "/media"), std::runtime_error);  // media not empty
  EXPECT_THROW(restore_station(dir_ + "/nothing", dir_ + "/new.sqlite", dir_ + "/m2"), std::runtime_error);
  EXPECT_THROW(restore_station(out, "postgresql://nobody@127.0.0.1:1/none", dir_ + "/m3"), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir_ + "/new.sqlite"));
  EXPECT_EQ(all_jokes(server_->storage()).size(), 1u);
}

// PostgreSQL: pg_dump of the test server's database, restored into a new database beside it
// (the test schema comes along, so the restored URI keeps the same search path).
TEST(BackupPostgres, RestoresEveryJokeVoteAndFileIntoANewDatabase) {
  std::string why;
  std::string uri = fresh_postgres_database(&why);
  if (uri.empty() && services_required()) FAIL() << why;
  if (uri.empty()) GTEST_SKIP() << why;
  char tmpl[] = "/tmp/jr-pg-backup-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  {
    auto store = open_storage(uri);
    MediaStore media(dir + "/media");
    for (int i = 0; i < 5; ++i) {
      NewJoke j;
      j.edition = i % 2 ? "EN" : "IT";
      j.title = "Joke " + std::to_string(i);
      j.teller_name = "Ana";
      j.teller_id = "100001000000001";
      j.rate = "1";
      j.background = "backgr_1";
      j.length_s = 5;
      j.status = i == 4 ? JokeStatus::pending : JokeStatus::published;
      int64_t id = store->add_joke(j);
      media.put(find_edition(j.edition)->path, id, "ID3-pg-" + std::to_string(id), i != 4);
      for (int v = 0; v <= i; ++v) store->cast_vote(id, "10000100000010" + std::to_string(v), 500 + v, v % 2 == 0);
    }
  }
  std::string out = dir + "/backup";
  EXPECT_EQ(backup_station(uri, dir + "/media", out).kind, "postgresql");
  EXPECT_TRUE(fs::exists(out + "/jokes.pgdump"));

  // A new database on the same test server, the restore's target.
  std::string base = uri.substr(0, uri.find("/postgres?"));
  static int restores = 0;
  std::string target_db = "restored_" + std::to_string(getpid()) + "_" + std::to_string(++restores);
  PGconn* c = PQconnectdb((base + "/postgres").c_str());
  PGresult* r = PQexec(c, ("CREATE DATABASE " + target_db).c_str());
  ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  std::string target = base + "/" + target_db + uri.substr(uri.find('?'));
  BackupReport back = restore_station(out, target, dir + "/restored-media");
  EXPECT_EQ(back.jokes, 5);
  auto live = all_jokes(*open_storage(uri));
  auto restored = all_jokes(*open_storage(target));
  ASSERT_EQ(restored.size(), live.size());
  for (const auto& [id, j] : live) {
    const JokeRecord& k = restored[id];
    EXPECT_EQ(std::tie(k.title, k.edition, k.votes_plus, k.votes_minus, k.rank),
              std::tie(j.title, j.edition, j.votes_plus, j.votes_minus, j.rank))
        << "joke " << id;
    EXPECT_EQ(k.status, j.status);
  }
  EXPECT_EQ(all_files(dir + "/restored-media"), all_files(dir + "/media"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace jr::server::test

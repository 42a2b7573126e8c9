// The database log and a full disk: the write-ahead log stays under its cap while readers never
// stop, and with no room to grow any file (RLIMIT_FSIZE 0 stands in for a full disk) reads still
// answer, writes fail, and no half-written upload or temporary file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "server/base/text_fields.h"
#include "server/storage/sqlite/sqlite_storage.h"
#include "support/server_fixture.h"
#include "support/takes.h"

namespace jr::server::test {
namespace {

namespace fs = std::filesystem;

TEST(DatabaseLog, StaysUnderItsCapWhileReadersNeverStop) {
  char tmpl[] = "/tmp/jr-wal-test-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  constexpr int64_t kCap = 256 * 1024;
  {
    SqliteStorage db(dir + "/jokes.sqlite", kCap);
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
      readers.emplace_back([&] {
        while (!stop.load()) db.published("EN");
      });
    uintmax_t largest = 0;
    for (int i = 0; i < 600; ++i) {
      NewJoke j;
      j.edition = "EN";
      j.title = "A joke long enough to fill the log a little faster, number " + std::to_string(i);
      j.teller_name = "Ana Pop";
      j.teller_id = "anonym";
      j.rate = "1";
      j.background = "backgr_1";
      j.length_s = 5;
      db.add_joke(j);
      std::error_code ec;
      largest = std::max(largest, fs::file_size(dir + "/jokes.sqlite-wal", ec));
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_GT(largest, 0u);
    // Readers of older frames may hold it past the cap until it reaches twice the cap, where
    // the writer waits for them; one transaction's pages may come on top.
    EXPECT_LE(largest, static_cast<uintmax_t>(2 * kCap + 64 * 1024));
    EXPECT_EQ(db.published("EN").size(), 600u);
  }
  fs::remove_all(dir);
}

// No file may grow while it lives: the process's file size limit at 0, its signal ignored.
class NoRoomToGrow {
 public:
  NoRoomToGrow() {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit none = saved_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoRoomToGrow() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().extension() == ".tmp" || e.path().parent_path().filename() == "held") found.push_back(e.path());
  return found;
}

class DiskFull : public ServerFixture {};

TEST_F(DiskFull, ReadsAnswerWritesFailAndNothingIsLeftHalfWritten) {
  int64_t id = add_joke("EN", "Kept joke");
  std::string installation, session;
  access("EN", installation, session);
  std::string take = zlib_compress(wav_of(tone_take(3)));
  {
    NoRoomToGrow full;
    // Reads: the list, a search, the audio.
    ListReply r = parse_list_reply(command("access|ORG|en_US", kNoLogin, installation));
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.jokes.size(), 1u);
    EXPECT_EQ(r.jokes[0][1], "Kept joke");
    EXPECT_EQ(parse_search_reply(command("search|Kept", kNoLogin, installation)).jokes.size(), 1u);
    auto mp3 = http_->Get(("/en/data/" + std::to_string(id) + ".mp3").c_str());
    ASSERT_TRUE(mp3);
    EXPECT_EQ(mp3->status, 200);
    // Writes: an upload fails as a whole.
    auto up = upload(trimite_command(session, "Lost joke", "EN", 3, installation, "Anonym"), take);
    ASSERT_TRUE(up);
    EXPECT_NE(split_fields(up->body)[0], "trimite_approval") << up->body;
    EXPECT_EQ(leftovers(dir_), std::vector<std::string>{});
  }
  EXPECT_TRUE(server_->storage().by_status(JokeStatus::pending).empty());
  // With room again the same upload goes through.
  auto up = upload(trimite_command(session, "Lost joke", "EN", 3, installation, "Anonym"), take);
  ASSERT_TRUE(up);
  EXPECT_EQ(split_fields(up->body)[0], "trimite_approval") << up->body;
  EXPECT_EQ(server_->storage().by_status(JokeStatus::pending).size(), 1u);
}

}  // namespace
}  // namespace jr::server::test

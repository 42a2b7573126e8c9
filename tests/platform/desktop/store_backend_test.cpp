// The SQLite stores: values round-trip, a killed process keeps every completed save, and an
// unreadable file is moved aside so the app starts with empty stores.
#include "platform/desktop/store_backend.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace jr::platform::desktop {
namespace {

namespace fs = std::filesystem;

// Each test gets an empty directory of its own, and what it checks is carried by the database file
// there. Data goes in through one SqliteStoreBackend, and in the round-trip and kill tests a
// second one opened on the same path reads it back, so the checks see what reached the file and
// not what an object remembers. The other tests damage the file before opening it and expect a
// backend that still works and names the moved file.
class StoreBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("jr_store_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids get reused, so a directory left by a run that died before TearDown could hold
    // old keys.
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "stores.sqlite").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::string path;
};

TEST_F(StoreBackendTest, ValuesRoundTripPerStore) {
  {
    SqliteStoreBackend b(path);
    ASSERT_TRUE(b.usable());
    Stores stores(b);
    Store& main = stores.open("main_stored_data");
    main.set("country", std::string("RO"));
    main.set("main_session_id", std::string("00412"));  // a text of digits stays a text
    main.set("n", 0.5);
    // SQLite turns a NaN bound as a double into NULL, so this value does not come back by itself
    // as the others do.
    main.set("nan", std::nan(""));
    main.set("gone", std::string("x"));
    // Saving here puts "gone" in the file, so the later remove has to delete a stored key and not
    // just drop a pending one.
    ASSERT_TRUE(main.save());
    main.remove("gone");
    ASSERT_TRUE(main.save());
    Store& ro = stores.open("ro_stored_data");
    ro.set("played", std::string("|7|5|"));
    ASSERT_TRUE(ro.save());
  }
  SqliteStoreBackend again(path);
  auto main = again.load("main_stored_data");
  EXPECT_EQ(main.size(), 4u);
  EXPECT_EQ(std::get<std::string>(main.at("country")), "RO");
  EXPECT_EQ(std::get<std::string>(main.at("main_session_id")), "00412");
  EXPECT_EQ(std::get<double>(main.at("n")), 0.5);
  EXPECT_TRUE(std::isnan(std::get<double>(main.at("nan"))));
  EXPECT_EQ(main.count("gone"), 0u);
  EXPECT_EQ(std::get<std::string>(again.load("ro_stored_data").at("played")), "|7|5|");
  EXPECT_TRUE(again.load("never_saved").empty());
}

TEST_F(StoreBackendTest, AKilledProcessLosesNoCompletedSave) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The fork comes before any backend is opened, because an SQLite connection must not be carried
  // across a fork.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves only by _exit or a signal, so it never runs on into the parent's checks or
  // the fixture's TearDown.
  if (child == 0) {
    ::close(fds[0]);
    SqliteStoreBackend b(path);
    for (int i = 1;; ++i) {
      // One save writes the step's own key and the "last" marker together.
      std::map<std::string, std::optional<StoreValue>> changes{
          {"k" + std::to_string(i), StoreValue(static_cast<double>(i))},
          {"last", StoreValue(static_cast<double>(i))}};
      if (!b.save("s", changes)) ::_exit(3);
      if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);  // reported only once durable
    }
  }
  ::close(fds[1]);
  int confirmed = 0, got = 0;
  while (confirmed < 150 && ::read(fds[0], &got, sizeof got) == sizeof got) confirmed = got;
  ::kill(child, SIGKILL);
  while (::read(fds[0], &got, sizeof got) == sizeof got) confirmed = got;  // reports in flight
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

  SqliteStoreBackend reopened(path);
  EXPECT_TRUE(reopened.moved_aside().empty());
  auto s = reopened.load("s");
  ASSERT_TRUE(s.count("last"));
  int last = static_cast<int>(std::get<double>(s.at("last")));
  // The kill can land between a save and its report: with save 163 stored and 162 reported, last
  // is one ahead.
  EXPECT_GE(last, confirmed);
  for (int i = 1; i <= last; ++i)
    ASSERT_TRUE(s.count("k" + std::to_string(i))) << "save " << i << " lost";
  // With last at 163 there are 163 numbered keys plus "last", 164 in all.
  EXPECT_EQ(s.size(), static_cast<size_t>(last) + 1);  // no half of a later save
}

TEST_F(StoreBackendTest, UnreadableFileIsMovedAsideAndStoresStartEmpty) {
  {
    std::ofstream f(path, std::ios::binary);
    f << "this is not a database at all, just some bytes that happen to be here";
    f << std::string(5000, '\x07');
  }
  testing::internal::CaptureStderr();
  SqliteStoreBackend b(path);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(b.usable());
  EXPECT_FALSE(b.moved_aside().empty());
  EXPECT_TRUE(fs::exists(b.moved_aside()));
  EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
  EXPECT_TRUE(b.load("main_stored_data").empty());
  EXPECT_TRUE(b.save("main_stored_data", {{"country", StoreValue(std::string("EN"))}}));
  // A second open shows that the replacement is a readable database and is not moved aside again.
  SqliteStoreBackend again(path);
  EXPECT_TRUE(again.moved_aside().empty());
  EXPECT_EQ(std::get<std::string>(again.load("main_stored_data").at("country")), "EN");
}

TEST_F(StoreBackendTest, ATornDatabaseFileIsMovedAsideToo) {
  // A real store file whose schema page was overwritten (a disk fault, a half-copied file).
  { SqliteStoreBackend b(path); }
  {
    // Opening with in and out keeps the existing bytes; out alone would truncate the file, and
    // SQLite accepts an empty file as a new database.
    std::ofstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    // The first 100 bytes are SQLite's file header and stay intact, so the file still looks like a
    // database at its start.
    f.seekp(100);
    f << std::string(3000, '\xFF');  // tears through the schema page
  }
  // A leftover write-ahead log could supply good copies of the torn pages and hide the damage.
  fs::remove(path + "-wal");
  testing::internal::CaptureStderr();
  SqliteStoreBackend b(path);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(b.usable());
  EXPECT_FALSE(b.moved_aside().empty());
  EXPECT_TRUE(b.save("x", {{"a", StoreValue(1.0)}}));
}

}  // namespace
}  // namespace jr::platform::desktop

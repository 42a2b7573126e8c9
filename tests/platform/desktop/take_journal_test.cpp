// The desktop's take journal: a killed recorder keeps every block it wrote, a later run names
// and finds the take, and a journal that cannot write never stops the app.
#include "platform/desktop/take_journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace jr::platform::desktop {
namespace {

namespace fs = std::filesystem;

class DesktopTakeJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("jr_take_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "take.journal").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::string path;
};

TEST_F(DesktopTakeJournalTest, AKilledRecorderKeepsEveryBlockItWrote) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DesktopTakeJournal j(path);
    j.begin();
    const std::vector<float> block(4410, 0.25f);
    for (int b = 0; b < 7; ++b) j.append(block.data(), 4410, 30);
    ::raise(SIGKILL);  // no destructor, no close
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  DesktopTakeJournal next_run(path);
  auto take = next_run.load();
  ASSERT_TRUE(take);
  EXPECT_EQ(take->samples.size(), 7u * 4410u);
  EXPECT_EQ(take->levels.size(), 7u);

  // The next run names the kept take, and a run after it still finds the title.
  next_run.set_title("Late title");
  EXPECT_EQ(DesktopTakeJournal(path).load()->title, "Late title");
  next_run.discard();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(DesktopTakeJournal(path).load());
}

TEST_F(DesktopTakeJournalTest, ANewTakeReplacesTheOldOneAndAnUnwritableFolderIsHarmless) {
  DesktopTakeJournal j(path);
  const std::vector<float> block(100, 0.5f);
  j.begin();
  j.append(block.data(), 100, 20);
  j.append(block.data(), 100, 20);
  j.begin();
  j.append(block.data(), 100, 20);
  EXPECT_EQ(j.load()->samples.size(), 100u);

  DesktopTakeJournal nowhere((dir / "missing" / "take.journal").string());
  nowhere.begin();
  nowhere.append(block.data(), 100, 20);
  nowhere.set_title("x");
  EXPECT_FALSE(nowhere.load());
  nowhere.discard();
}

}  // namespace
}  // namespace jr::platform::desktop

// Seeding: every chosen edition gets its jokes, files and tellers; dates and ranks grow
// along the list; the tone voice keeps seeding independent of espeak-ng's data.
#include <gtest/gtest.h>

#include <filesystem>

#include "server/base/editions.h"
#include "server/seed/seeder.h"
#include "server/storage/sqlite/sqlite_storage.h"

namespace jr::server {
namespace {

class ServerSeeding : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/jr-seed-test-XXXXXX";
    dir_ = mkdtemp(tmpl);
    db_ = std::make_unique<SqliteStorage>(dir_ + "/jokes.sqlite");
    media_ = std::make_unique<MediaStore>(dir_ + "/media");
  }
  void TearDown() override {
    db_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
  std::unique_ptr<SqliteStorage> db_;
  std::unique_ptr<MediaStore> media_;
};

TEST_F(ServerSeeding, FillsTheChosenEditionsWithPlayableJokes) {
  SeedOptions o;
  o.per_edition = 8;
  o.editions = {"RO", "RO_KZ", "SP"};
  o.use_espeak = false;
  SeedReport r = seed_editions(*db_, *media_, o);
  EXPECT_EQ(r.jokes, 24);
  for (const char* code : {"RO", "RO_KZ", "SP"}) {
    auto list = db_->published(code);
    ASSERT_EQ(list.size(), 8u) << code;
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_TRUE(std::filesystem::exists(media_->published_path(find_edition(code)->path, list[i].id)));
      EXPECT_GT(list[i].length_s, 0);
      if (i > 0) {
        EXPECT_GT(list[i].rank, list[i - 1].rank);
        EXPECT_GE(list[i].created, list[i - 1].created);
      }
      if (list[i].teller_id != "anonym") {
        EXPECT_TRUE(db_->user(list[i].teller_id)) << list[i].teller_id;
      }
    }
    EXPECT_NE(list[0].title, list[6].title);  // the sixth sample on gets a number
  }
  EXPECT_TRUE(db_->published("EN").empty());
  EXPECT_FALSE(db_->teller_stats("SP").empty());
}

TEST_F(ServerSeeding, UnknownEditionIsRefused) {
  SeedOptions o;
  o.editions = {"XX"};
  o.use_espeak = false;
  EXPECT_THROW(seed_editions(*db_, *media_, o), std::runtime_error);
}

TEST_F(ServerSeeding, SpokenSeedingProducesAudioWithOrWithoutVoiceData) {
  SeedOptions o;
  o.per_edition = 1;
  o.editions = {"IT"};
  SeedReport r = seed_editions(*db_, *media_, o);
  EXPECT_EQ(r.jokes, 1);
  auto list = db_->published("IT");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_GT(std::filesystem::file_size(media_->published_path("it", list[0].id)), 1000u);
}

}  // namespace
}  // namespace jr::server

// The take journal's record format: what survives a torn or damaged write, and the title rule.
#include "platform/devices/take_journal.h"

#include <gtest/gtest.h>

namespace jr::platform {
namespace {

namespace fmt = take_journal_format;

std::vector<float> block(int n, float v) {
  return std::vector<float>(static_cast<size_t>(n), v);
}

std::string three_blocks_and_title() {
  std::string bytes = fmt::header();
  for (int b = 1; b <= 3; ++b)
    bytes += fmt::samples_record(block(100, float(b)).data(), 100, 10 * b);
  bytes += fmt::title_record("Knock knock");
  return bytes;
}

TEST(TakeJournalFormat, ReadsBackSamplesLevelsAndTheLatestTitle) {
  std::string bytes = three_blocks_and_title() + fmt::title_record("Who is there");
  auto take = fmt::read(bytes);
  ASSERT_TRUE(take);
  EXPECT_EQ(take->samples.size(), 300u);
  EXPECT_EQ(take->samples[150], 2.0f);
  EXPECT_EQ(take->levels, (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(take->title, "Who is there");
}

TEST(TakeJournalFormat, ATornWriteLosesOnlyTheRecordItCut) {
  const std::string whole = three_blocks_and_title();
  const size_t title_at = whole.size() - fmt::title_record("Knock knock").size();
  const size_t third_at = title_at - fmt::samples_record(block(100, 3).data(), 100, 30).size();
  // Every cut inside the third block keeps the first two; inside the title, all three.
  for (size_t cut = third_at; cut < whole.size(); ++cut) {
    auto take = fmt::read(whole.substr(0, cut));
    ASSERT_TRUE(take) << cut;
    EXPECT_EQ(take->samples.size(), cut < title_at ? 200u : 300u) << cut;
    EXPECT_EQ(take->title, "") << cut;
  }
}

TEST(TakeJournalFormat, DamageStopsTheReadingThereAndForeignBytesGiveNothing) {
  std::string bytes = three_blocks_and_title();
  const size_t second =
      fmt::header().size() + fmt::samples_record(block(100, 1).data(), 100, 10).size();
  bytes[second + 40] ^= 0x5A;  // a flipped byte inside the second block's samples
  auto take = fmt::read(bytes);
  ASSERT_TRUE(take);
  EXPECT_EQ(take->samples.size(), 100u);

  const std::string cases[] = {"", "JRTAKE", fmt::header(), "not a journal at all, just text",
                               std::string(4096, '\0')};
  for (const auto& c : cases) EXPECT_FALSE(fmt::read(c)) << c.size();
}

}  // namespace
}  // namespace jr::platform

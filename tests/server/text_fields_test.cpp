// Tables of cases for the protocol's text helpers: splitting, strict ids, cleaning, case
// folding of the editions' letters and LIKE escaping.
#include "server/text_fields.h"

#include <gtest/gtest.h>

namespace jr::server {
namespace {

TEST(TextFields, SplitKeepsEmptyFields) {
  struct Case {
    std::string in;
    std::vector<std::string> out;
  } cases[] = {
      {"", {""}},
      {"welcome|", {"welcome", ""}},
      {"search||ALL", {"search", "", "ALL"}},
      {"check_vote|PLUS|123|456", {"check_vote", "PLUS", "123", "456"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_fields(c.in), c.out) << c.in;
}

TEST(TextFields, ParseIdAcceptsPlainDigitsOnly) {
  struct Case {
    std::string in;
    std::optional<int64_t> out;
  } cases[] = {{"0", 0},
               {"403", 403},
               {"007", 7},
               {"", std::nullopt},
               {"-1", std::nullopt},
               {"+1", std::nullopt},
               {"1.0", std::nullopt},
               {" 1", std::nullopt},
               {"1e3", std::nullopt},
               {"..", std::nullopt},
               {"12a", std::nullopt},
               {"1234567890123456789", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parse_id(c.in), c.out) << c.in;
}

TEST(TextFields, CleanFieldRemovesSeparatorsAndCutsAtCodePoints) {
  EXPECT_EQ(clean_field("  a|b\nc  ", 35), "a/b c");
  EXPECT_EQ(clean_field("ăîşţâ", 3), "ăîş");
  EXPECT_EQ(clean_field("   ", 10), "");
}

TEST(TextFields, FoldCaseCoversTheEditionsLetters) {
  struct Case {
    std::string in, out;
  } cases[] = {{"ABC xyz", "abc xyz"}, {"ĂÎŞŢÂ", "ăîşţâ"}, {"ȘȚ", "șț"}, {"ÉÈÊÀÇ", "éèêàç"},
               {"ÑÁÍÓÚÜ", "ñáíóúü"},   {"ÃÕ", "ãõ"},       {"×", "×"},   {"ŁŃ", "łń"}};
  for (const auto& c : cases) EXPECT_EQ(fold_case(c.in), c.out) << c.in;
}

TEST(TextFields, EscapeLikeMakesWildcardsLiteral) {
  struct Case {
    std::string in, out;
  } cases[] = {{"100%", "100\\%"}, {"a_b", "a\\_b"}, {"back\\slash", "back\\\\slash"}, {"it's", "it's"}};
  for (const auto& c : cases) EXPECT_EQ(escape_like(c.in), c.out) << c.in;
}

TEST(TextFields, FormatDateIsUtcDay) {
  EXPECT_EQ(format_date(0), "1970-01-01");
  EXPECT_EQ(format_date(1700000000), "2023-11-14");
}

}  // namespace
}  // namespace jr::server

// Tables of cases for the protocol's text helpers: splitting, strict ids, cleaning, case
// folding of the editions' letters and LIKE escaping.
#include "server/base/text_fields.h"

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

// Every stored text passes clean_field, so no reply ever carries a byte that is not UTF-8.
TEST(TextFields, CleanFieldRepairsInvalidUtf8) {
  const std::string bad = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Bun\xC4\x83 ziua", "Bun\xC4\x83 ziua"},     // valid two-byte letters stay
      {"caf\xE9", "caf" + bad},                     // a Latin-1 byte alone
      {"\xC3", bad},                                // truncated sequence at the end
      {"\xC3(x", bad + "(x"},                       // lead byte without its continuation
      {"\xC0\xAF", bad + bad},                      // overlong "/"
      {"\xE0\x80\xAF", bad + bad + bad},            // overlong three-byte form
      {"\xED\xA0\x80", bad + bad + bad},            // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // past U+10FFFF
      {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},   // a four-byte emoji stays
      {"\x80\xBF", bad + bad},                      // stray continuation bytes
      {"\xFF\xFE", bad + bad},
  };
  for (const auto& c : cases) {
    std::string out = clean_field(c.in, 100);
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_TRUE(is_valid_utf8(out)) << c.in;
  }
  EXPECT_FALSE(is_valid_utf8("caf\xE9"));
  EXPECT_TRUE(is_valid_utf8("\xC8\x99"));
  // The cut counts repaired characters as one each and never splits a sequence.
  EXPECT_EQ(clean_field("\xFF\xFF\xFF", 2), bad + bad);
}

}  // namespace
}  // namespace jr::server

// Typing into inputs: the allowed set and the length limit work on characters, not bytes.
#include "platform/input/text_input.h"

#include <gtest/gtest.h>

namespace jr::platform {
namespace {

TEST(Utf8Length, Table) {
  const std::pair<std::string, size_t> cases[] = {
      {"", 0},         {"abc", 3},  {"şé", 2},    {"€", 1},
      {"😀", 1},        {"\xff", 1}, {"a\xC5", 2}, {"\xC5\x9F\x9F", 2},  // a stray continuation byte
      {"\xE2\x82", 2},  // a cut three-byte sequence: two malformed bytes
  };
  for (const auto& [text, n] : cases) EXPECT_EQ(utf8_length(text), n) << text;
}

struct TypeCase {
  std::string before;
  int max_chars;
  std::string typed;
  std::string after;
  size_t refused;
};

TEST(TypeInto, FiltersByAllowedSetAndLengthInCharacters) {
  const std::string allowed = "abcşé '-ABC";
  const TypeCase cases[] = {
      {"", 5, "abc", "abc", 0},
      {"", 5, "aXb", "ab", 1},
      {"", 5, "şé", "şé", 0},
      {"", 5, "Ş", "", 1},            // shares its lead byte with the allowed "ş"
      {"", 5, "\xC5", "", 1},         // half of "ş" alone
      {"abcş", 5, "éa", "abcşé", 1},  // four characters but six bytes: one more fits
      {"", 3, "a|b&c=d", "abc", 4},   // "|", "&", "=" refused; "d" cut by the limit
      {"ab", 2, "c", "ab", 1},
      {"", 0, "abcabcabcabcabcabcabcabcabcabcabcabcabc", "abcabcabcabcabcabcabcabcabcabcabcabcabc",
       0},
      {"", 5, "it's", "'", 3},  // i, t and s are not in the set; the apostrophe is
  };
  for (const auto& c : cases) {
    Control input;
    input.kind = ControlKind::Input;
    input.allowed = allowed;
    input.max_chars = c.max_chars;
    input.text = c.before;
    const size_t refused = type_into(input, c.typed);
    EXPECT_EQ(input.text, c.after) << c.before << " + " << c.typed;
    EXPECT_EQ(refused, c.refused) << c.before << " + " << c.typed;
  }
}

TEST(TypeInto, EmptyAllowedSetTakesAnyWellFormedCharacter) {
  Control input;
  input.text = "x";
  EXPECT_EQ(type_into(input, "|&ş😀\xff"), 1u);  // only the malformed byte is refused
  EXPECT_EQ(input.text, "x|&ş😀");
}

TEST(TypeInto, LongTextsKeepTheirLimitKeyByKey) {
  Control full;  // a text far past its limit (set by the app) takes no more keys
  full.text = std::string(200000, 'x');
  full.max_chars = 35;
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(type_into(full, "a"), 1u);
  EXPECT_EQ(full.text, std::string(200000, 'x'));

  Control limited;  // a paste of 200,000 characters: the first 35 stay
  limited.max_chars = 35;
  EXPECT_EQ(type_into(limited, std::string(200000, 'b')), 200000u - 35);
  EXPECT_EQ(limited.text, std::string(35, 'b'));

  Control open;  // no limit: every key of a long typing lands, in order
  std::string typed;
  for (int i = 0; i < 50000; ++i) {
    const std::string key = i % 2 ? "ş" : "a";
    EXPECT_EQ(type_into(open, key), 0u);
    typed += key;
  }
  EXPECT_EQ(open.text, typed);
}

TEST(Backspace, RemovesOneWholeCharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"abş", "ab"}, {"a😀", "a"}, {"", ""}, {"a\x9F", "a"}, {"é", ""}, {"ab", "a"},
  };
  for (const auto& [before, after] : cases) {
    Control input;
    input.text = before;
    backspace(input);
    EXPECT_EQ(input.text, after) << before;
  }
}

}  // namespace
}  // namespace jr::platform

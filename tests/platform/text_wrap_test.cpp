// Line breaking: blanks, line ends, words wider than a line, the clip of unwrapped lines, the
// line limit; and on long texts, that every code point is measured once and none is lost.
#include "platform/text_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jr::platform {
namespace {

// Every code point one unit wide; counts the measurements.
struct UnitFont {
  size_t calls = 0;
  Advance advance() {
    return [this](char32_t) {
      ++calls;
      return 1.0;
    };
  }
};

std::vector<std::string> texts(std::string_view text, const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.emplace_back(text.substr(l.begin, l.end - l.begin));
  return out;
}

struct Case {
  std::string text;
  WrapLimits limits;
  std::vector<std::string> lines;
};

TEST(WrapLines, BreaksAtBlanksLineEndsAndInsideLongWords) {
  const Case cases[] = {
      {"aaa bbb ccc", {.width = 10}, {"aaa bbb", "ccc"}},
      {"aaa bbb ccc", {.width = 7}, {"aaa bbb", "ccc"}},
      {"aaa bbb ccc", {.width = 6}, {"aaa", "bbb", "ccc"}},
      {"aa   bb", {.width = 4}, {"aa", "bb"}},  // the blanks at the break are dropped
      {"abcdefghijklmnopqrstuvwxy", {.width = 10}, {"abcdefghij", "klmnopqrst", "uvwxy"}},
      {"ab abcdefghijkl", {.width = 5}, {"ab", "abcde", "fghij", "kl"}},
      {"ab\ncd", {.width = 10}, {"ab", "cd"}},
      {"ab\n", {.width = 10}, {"ab", ""}},
      {"\n\nx", {}, {"", "", "x"}},
      {"one line, never wrapped", {}, {"one line, never wrapped"}},
      {"abcdefghij\nxy", {.clip_width = 5}, {"abcdef", "xy"}},
      {"ăăă ăăă", {.width = 3}, {"ăăă", "ăăă"}},
      {"a\xff"
       "b",
       {.width = 2},
       {"a\xff", "b"}},  // a malformed byte is one code point
      {"aaa bbb ccc ddd", {.width = 3, .max_lines = 2}, {"aaa", "bbb"}},
      {"", {.width = 5}, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    UnitFont font;
    const auto lines = wrap_lines(c.text, c.limits, font.advance());
    EXPECT_EQ(texts(c.text, lines), c.lines);
  }
}

TEST(WrapLines, ALineTellsItsWidthWithoutTheBlanksItBrokeAt) {
  UnitFont font;
  const auto lines = wrap_lines("aaa  bb", {.width = 5}, font.advance());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].width, 3);
  EXPECT_EQ(lines[1].width, 2);
}

TEST(WrapLines, LongTextsAreMeasuredOnceAndComeBackWhole) {
  for (const size_t n : {40000u, 200000u}) {
    for (const bool blanks : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (blanks ? " with blanks" : " in one word"));
      std::string text(n, 'x');
      if (blanks)
        for (size_t i = 6; i < n; i += 7) text[i] = ' ';
      UnitFont font;
      const auto lines = wrap_lines(text, {.width = 40}, font.advance());
      EXPECT_EQ(font.calls, n);  // each code point once: the cost follows the length
      // The lines and the blanks they broke at give back the text.
      std::string joined;
      for (size_t k = 0; k < lines.size(); ++k) {
        EXPECT_LE(lines[k].width, 40);
        if (k > 0) joined.append(lines[k].begin - lines[k - 1].end, ' ');
        joined.append(text, lines[k].begin, lines[k].end - lines[k].begin);
      }
      EXPECT_EQ(joined, text);
    }
  }
}

TEST(WrapLines, WorkStopsAtTheLinesThatAreDrawn) {
  const std::string text(200000, 'x');
  UnitFont wrapped;
  EXPECT_EQ(wrap_lines(text, {.width = 40, .max_lines = 10}, wrapped.advance()).size(), 10u);
  EXPECT_LE(wrapped.calls, 10u * 40 + 1);
  UnitFont clipped;
  const auto lines = wrap_lines(text + "\nend", {.clip_width = 300}, clipped.advance());
  EXPECT_EQ(texts(text + "\nend", lines), (std::vector<std::string>{std::string(301, 'x'), "end"}));
  EXPECT_EQ(clipped.calls, 301u + 3);
}

}  // namespace
}  // namespace jr::platform

// Breaking a text into the lines a renderer draws, in one pass: each code point is measured once,
// so the cost grows with the text's length and never with its square.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace jr::platform {

// One drawn line: the bytes [begin, end) of the text, without the blank or line end it broke at.
struct TextLine {
  size_t begin = 0, end = 0;
  double width = 0;  // the sum of its code points' advances
};

struct WrapLimits {
  // Lines break before a word that would pass this width; a word wider than a whole line breaks
  // between code points. 0: lines break at line ends ("\n") only.
  double width = 0;
  // Lines past this many are not made (a renderer needs only those that can be seen).
  size_t max_lines = std::numeric_limits<size_t>::max();
  // A line that does not wrap stops at this width: the rest of it is never seen, and never
  // measured.
  double clip_width = std::numeric_limits<double>::infinity();
};

// The advance of one code point in the font being drawn (malformed bytes come as U+FFFD).
using Advance = std::function<double(char32_t)>;

// Greedy wrapping at blanks (spaces) and line ends. Each code point of the text is given to
// `advance` at most once.
std::vector<TextLine> wrap_lines(std::string_view text, const WrapLimits& limits,
                                 const Advance& advance);

}  // namespace jr::platform

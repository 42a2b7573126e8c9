// Shortest round-trip text of a double and its reading back, as std::to_chars / std::from_chars
// (general format) give them. Some standard libraries (emscripten's libc++) have neither for
// double; there the portable versions below stand in. Both forms give the same characters.
#pragma once

#include <charconv>

namespace jr::platform {

// std::to_chars(first, last, v): the shortest text that reads back as v, in fixed or scientific
// notation whichever is shorter (fixed on a tie), "inf", "-inf", "nan", "-0".
std::to_chars_result double_to_chars(char* first, char* last, double v);
// std::from_chars(first, last, v, std::chars_format::general): the longest prefix of
// [-]digits[.digits][e[+-]digits] or inf / infinity / nan (any case); no blanks, no '+'.
// errc::invalid_argument (ptr = first) when none; errc::result_out_of_range (v untouched) when
// the number overflows or a non-zero number underflows to zero.
std::from_chars_result double_from_chars(const char* first, const char* last, double& v);

namespace portable {
// The same two on printf/strtod alone; what the functions above use where the library has no
// std::to_chars / std::from_chars for double.
std::to_chars_result double_to_chars(char* first, char* last, double v);
std::from_chars_result double_from_chars(const char* first, const char* last, double& v);
}  // namespace portable

}  // namespace jr::platform

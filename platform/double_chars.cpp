// Shortest round-trip double text: std::to_chars where the library has it, else the smallest
// printf precision that strtod reads back exactly, laid out the way std::to_chars lays it out.
#include "platform/double_chars.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace jr::platform {

#if defined(__EMSCRIPTEN__)
// Converts doubles to text and back, through the standard library or the portable pair, as this
// switch decides at compile time. The portable writer finds the shortest digits by trial, lays
// them out in both notations and keeps the shorter. The portable reader checks the grammar itself
// and hands strtod only the part it accepted. Results follow the charconv convention: a pointer
// and an error code, with no terminating zero.
#define JR_STD_DOUBLE_CHARS 0
#else
#define JR_STD_DOUBLE_CHARS 1
#endif

std::to_chars_result double_to_chars(char* first, char* last, double v) {
#if JR_STD_DOUBLE_CHARS
  return std::to_chars(first, last, v);
#else
  return portable::double_to_chars(first, last, v);
#endif
}

std::from_chars_result double_from_chars(const char* first, const char* last, double& v) {
#if JR_STD_DOUBLE_CHARS
  return std::from_chars(first, last, v, std::chars_format::general);
#else
  return portable::double_from_chars(first, last, v);
#endif
}

namespace portable {
namespace {

std::to_chars_result put(char* first, char* last, const std::string& text) {
  // Text that does not fit is not written at all; a buffer of exactly text.size() characters is
  // enough, as no terminator is added.
  if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

// The shortest significant digits of |v| > 0 and the decimal exponent of the first digit.
void shortest_digits(double v, std::string& digits, int& exponent) {
  char buf[40];
  // Tries 1 digit, then 2, and stops at the first text that reads back as v; 17 digits suffice for
  // any double. For 0.25, "2e-01" fails and "2.5e-01" succeeds, giving digits "25" and exponent
  // -1.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    if (std::strtod(buf, nullptr) == v || precision == 17) break;
  }
  // buf is "d.ddde[+-]XX" or "de[+-]XX"
  const char* e = std::strchr(buf, 'e');
  exponent = std::atoi(e + 1);
  digits.clear();
  for (const char* p = buf; p < e; ++p)
    if (*p != '.') digits += *p;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Only the input is folded to lower case, so word must be lower case already. This is a prefix
// test: longer input matches, shorter input does not.
bool starts_with_nocase(const char* p, const char* last, const char* word) {
  for (; *word; ++word, ++p) {
    if (p == last) return false;
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *word) return false;
  }
  return true;
}

}  // namespace

std::to_chars_result double_to_chars(char* first, char* last, double v) {
  // signbit() and not v < 0, which is false for -0.0 and for NaN.
  std::string sign = std::signbit(v) ? "-" : "";
  if (std::isnan(v)) return put(first, last, sign + "nan");
  if (std::isinf(v)) return put(first, last, sign + "inf");
  if (v == 0) return put(first, last, sign + "0");
  std::string digits;
  int exp10 = 0;
  shortest_digits(std::fabs(v), digits, exp10);
  const int n = static_cast<int>(digits.size());

  // Scientific form: one digit, then a point only if more follow. Digits "15" with exponent 3 give
  // "1.5e+03"; digit "1" with exponent 5 gives "1e+05".
  std::string sci = digits.substr(0, 1);
  if (n > 1) sci += "." + digits.substr(1);
  char ebuf[16];
  std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
  sci += ebuf;

  // The notation is chosen on the shortest digits; a whole number in fixed notation is then
  // written with all its exact digits, as printf("%.0f") does (std::to_chars does the same).
  std::string fixed;
  // No digits fall after the point. 10000 ties at five characters with "1e+04" and stays fixed;
  // 100000 is longer than "1e+05" and goes to the scientific form at the end.
  if (exp10 >= n - 1) {
    fixed = digits + std::string(static_cast<size_t>(exp10 - (n - 1)), '0');
    if (fixed.size() <= sci.size()) {
      // The largest double has 309 digits before the point, so 400 is enough.
      char whole[400];
      // Padding with zeros is not exact for large values: 2^60 has the shortest form
      // 1152921504606847000, but 1152921504606846976 is written.
      std::snprintf(whole, sizeof whole, "%.0f", std::fabs(v));
      fixed = whole;
      return put(first, last, sign + fixed);
    }
  } else if (exp10 >= 0) {
    // The point falls inside the digits: "125" with exponent 1 gives "12.5".
    fixed = digits.substr(0, static_cast<size_t>(exp10 + 1)) + "." +
            digits.substr(static_cast<size_t>(exp10 + 1));
  } else {
    // Below 1, zeros fill the gap: "5" with exponent -2 gives "0.05", shorter than "5e-02". For
    // 0.0001 the scientific "1e-04" wins.
    fixed = "0." + std::string(static_cast<size_t>(-exp10 - 1), '0') + digits;
  }
  return put(first, last, sign + (fixed.size() <= sci.size() ? fixed : sci));
}

std::from_chars_result double_from_chars(const char* first, const char* last, double& v) {
  const char* p = first;
  bool negative = p != last && *p == '-';
  if (negative) ++p;
  if (starts_with_nocase(p, last, "inf")) {
    // Input such as "infinite" matches only the short word, so 3 characters are consumed.
    const char* end = p + (starts_with_nocase(p, last, "infinity") ? 8 : 3);
    v = negative ? -HUGE_VAL : HUGE_VAL;
    return {end, std::errc()};
  }
  if (starts_with_nocase(p, last, "nan")) {
    const char* end = p + 3;
    // The bracket counts only when it closes; for "nan(ab" the end stays right after "nan".
    if (end != last && *end == '(') {  // nan(n-char-sequence)
      const char* q = end + 1;
      while (q != last &&
             (is_digit(*q) || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '_'))
        ++q;
      if (q != last && *q == ')') end = q + 1;
    }
    v = negative ? -std::nan("") : std::nan("");
    return {end, std::errc()};
  }
  const char* mantissa = p;
  // Remembers a non-zero digit, to tell a real zero such as "0e5" from an underflow such as
  // "1e-400".
  bool nonzero = false;
  size_t digit_count = 0;
  while (p != last && is_digit(*p)) {
    nonzero |= *p != '0';
    ++digit_count;
    ++p;
  }
  if (p != last && *p == '.') {
    ++p;
    while (p != last && is_digit(*p)) {
      nonzero |= *p != '0';
      ++digit_count;
      ++p;
    }
  }
  // Catches "", "-", "." and a leading '+'; "5." and ".5" pass, as one digit on either side is
  // enough.
  if (digit_count == 0) return {first, std::errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    // Looks ahead with q and moves p only if a digit follows, so "2e+" reads as 2 and stops before
    // the 'e'.
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && is_digit(*q)) {
      while (q != last && is_digit(*q)) ++q;
      p = q;
    }
  }
  // strtod needs a terminated string, which the range need not be. The copy also keeps it from
  // reading past p or taking forms such as hexadecimal.
  std::string text(negative ? mantissa - 1 : mantissa, p);
  double value = std::strtod(text.c_str(), nullptr);
  // Infinity here can only be overflow, since the word was handled above. p still points past the
  // number, and v is assigned only after this test.
  if (std::isinf(value) || (value == 0 && nonzero)) return {p, std::errc::result_out_of_range};
  v = value;
  return {p, std::errc()};
}

}  // namespace portable
}  // namespace jr::platform

// Pure text helpers of the protocol (see text_fields.h).
// Kept free of I/O so they can be checked with tables of cases.
#include "server/base/text_fields.h"

#include <charconv>
#include <cmath>
#include <ctime>

namespace jr::server {

// Turns protocol text into values and back without touching files or shared state, so the
// functions can be called in any order. Two lines run through it: strict parsers that answer
// nullopt instead of guessing, and UTF-8 helpers built on utf8_sequence, which decides what counts
// as well formed. clean_field repairs first and then works on bytes, relying on the repaired text
// being valid. Splitting keeps empty fields, so the result has one entry more than there are
// separators.
std::vector<std::string> split_fields(std::string_view text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t pos = text.find(sep, start);
    if (pos == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

std::optional<int64_t> parse_id(std::string_view text) {
  // Eighteen digits give at most 999999999999999999, which fits in int64_t, so the loop below
  // needs no overflow check. Leading zeros count towards the limit: "007" gives 7.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::optional<double> parse_number(std::string_view text) {
  if (text.empty() || text.size() > 40) return std::nullopt;
  double v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The end pointer must reach the end of the text, so "1.5x" is refused although from_chars reads
  // 1.5 from it. from_chars also accepts "inf" and "nan", which isfinite turns away.
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

namespace {
// Length of the well-formed UTF-8 sequence at text[i] (RFC 3629 table 3-7), 0 when there is none.
size_t utf8_sequence(std::string_view text, size_t i) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = at(i);
  if (c < 0x80) return 1;
  size_t n;
  // These bounds apply to the second byte alone; some lead bytes narrow them below, while later
  // bytes may be any continuation byte.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // The length is checked before the following bytes are read, so a sequence cut off at the end of
  // the text counts as malformed.
  if (i + n > text.size()) return 0;
  if (at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  return n;
}
}  // namespace

std::string repair_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8_sequence(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Moving on by one byte lets a valid character right after a broken one survive: E2 82 41
      // becomes two replacement characters and then "A".
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8_sequence(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

size_t utf8_length(std::string_view text) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter adds one to
  // the count, through its lead byte.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string clean_field(std::string_view text, size_t max_chars) {
  std::string s;
  s.reserve(text.size());
  // Bytes can be compared one at a time because in valid UTF-8 the bytes of a multi-byte character
  // are all 0x80 or higher and cannot be mistaken for "|" or a control character.
  for (unsigned char c : repair_utf8(text)) {
    if (c == '|')
      s.push_back('/');
    else if (c < 0x20 || c == 0x7F)
      s.push_back(' ');
    else
      s.push_back(static_cast<char>(c));
  }
  // Trimming follows the replacement, so tabs and line ends at the edges go too, and it precedes
  // the cut, so leading spaces do not use up max_chars.
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  s = s.substr(b, e - b + 1);
  // Cut at a code-point boundary.
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // The cut falls on the lead byte of the first character too many. With "ață" and max_chars
      // 2, that is byte 3, and "aț" stays whole.
      if (chars == max_chars) {
        s.resize(i);
        break;
      }
      ++chars;
    }
  }
  return s;
}

std::string fold_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
      if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        cp += 0x20;  // À..Þ -> à..þ
      else if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x138 && cp != 0x149 && cp != 0x178 && cp != 0x17F) {
        // Latin Extended-A pairs upper/lower as even/odd, except in 0x139..0x148 and 0x179..0x17E.
        bool odd_upper = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        // Ă (0x102) is even and becomes 0x103; Ł (0x141) lies in an odd-upper range and becomes
        // 0x142. Letters that are already lower case fail the parity test and stay.
        if (odd_upper ? (cp % 2 == 1) : (cp % 2 == 0)) cp += 1;
      } else if (cp >= 0x218 && cp <= 0x21B && cp % 2 == 0) {
        cp += 1;  // Romanian comma-below letters
      }
      // The code point is still below 0x800 here, so it fits in two bytes again and the text keeps
      // its length.
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      i += 2;
      continue;
    }
    out.push_back(static_cast<char>(c));
    ++i;
  }
  return out;
}

std::string escape_like(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    // The backslash itself is escaped as well, otherwise one in the text would escape the
    // character after it. "50%_a" becomes "50\%\_a".
    if (c == '\\' || c == '%' || c == '_') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string format_utc(int64_t unix_seconds, const char* format) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  // gmtime_r fills the local tm, unlike gmtime with its shared buffer, so several threads may
  // format times at once.
  gmtime_r(&t, &tm);
  char buf[64];
  return std::string(buf, std::strftime(buf, sizeof buf, format, &tm));
}

std::string format_date(int64_t unix_seconds) {
  return format_utc(unix_seconds, "%Y-%m-%d");
}

}  // namespace jr::server

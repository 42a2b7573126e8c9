// Reply splitting and the typed field reading shared by every reply handler.
#include "app/protocol/reply.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "platform/double_chars.h"

namespace jr::app {

// The bytes are placed in shared, constant storage before split() runs, since the starts are
// offsets into that storage and columns may go on sharing it.
ReplyFields::ReplyFields(std::string text)
    : bytes_(std::make_shared<const std::string>(std::move(text))) {
  split();
}

// Joins the fields and splits them again, so they lie in one buffer like a received reply: {"0",
// "0"} becomes "0|0" with starts 0, 2, 4. An explicitly empty list gives one empty field, while a
// default-constructed object has none.
ReplyFields::ReplyFields(std::initializer_list<std::string_view> fields) {
  std::string text;
  // A flag rather than a test for empty text, because an empty first field still needs its
  // separator: {"", "a"} is "|a".
  bool first = true;
  for (auto f : fields) {
    if (!first) text += '|';
    text += f;
    first = false;
  }
  bytes_ = std::make_shared<const std::string>(std::move(text));
  split();
}

// Fills starts_ with one entry per field plus an end mark. "a|bc" gives 0, 2, 5, so field 1 runs
// from 2 up to 5 - 1 = 4.
void ReplyFields::split() {
  starts_.clear();
  const std::string& t = *bytes_;
  // Keeps every start, and the end mark at size + 1, within uint32_t. The starts 0 and 1 describe
  // the single empty field of the empty text put in place.
  if (t.size() >= (size_t{1} << 31)) {
    bytes_ = std::make_shared<const std::string>();
    starts_ = {0, 1};
    return;
  }
  // The two extra places are for the first field's start and the end mark.
  starts_.reserve(static_cast<size_t>(std::count(t.begin(), t.end(), '|')) + 2);  // no regrowth
  starts_.push_back(0);
  for (size_t p = t.find('|'); p != std::string::npos; p = t.find('|', p + 1))
    starts_.push_back(static_cast<uint32_t>(p + 1));
  // Stands where the next field would start if a "|" followed the text, so the last field needs no
  // special case.
  starts_.push_back(static_cast<uint32_t>(t.size() + 1));
}

// A default-constructed object holds no bytes; the static string gives the returned reference
// something lasting to refer to.
const std::string& ReplyFields::text() const {
  static const std::string none;
  return bytes_ ? *bytes_ : none;
}

bool operator==(const ReplyFields& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

std::ostream& operator<<(std::ostream& os, const ReplyFields& f) {
  os << '{';
  for (size_t i = 0; i < f.size(); ++i) os << (i ? ", \"" : "\"") << f[i] << '"';
  return os << '}';
}

std::vector<std::string> split_fields(std::string_view text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t p = text.find(sep, start);
    if (p == std::string_view::npos) {
      // After a trailing separator start equals the text's length, which substr accepts, giving
      // the last empty field.
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, p - start));
    start = p + 1;
  }
}

namespace {
std::string_view trim(std::string_view s) {
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A decimal number filling the whole text (surrounding blanks allowed); NaN otherwise.
double parse_decimal(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::numeric_limits<double>::quiet_NaN();
  if (text.front() == '+') text.remove_prefix(1);
  double v = 0;
  auto [p, ec] = platform::double_from_chars(text.data(), text.data() + text.size(), v);
  // The number must reach the end of the text: "12abc" is NaN, not 12.
  if (p != text.data() + text.size()) return std::numeric_limits<double>::quiet_NaN();
  if (ec == std::errc::result_out_of_range) {
    return (!text.empty() && text.front() == '-') ? -std::numeric_limits<double>::infinity()
                                                  : std::numeric_limits<double>::infinity();
  }
  if (ec != std::errc()) return std::numeric_limits<double>::quiet_NaN();
  return v;
}
}  // namespace

int read_int(std::string_view text) {
  double v = parse_decimal(text);
  // NaN has to go first: it fails both range tests below, and converting it to int is undefined.
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  // Compared as doubles before the cast, which is undefined out of range. "3000000000" gives
  // 2147483647, and infinities end at the limits too.
  if (v >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

double read_real(std::string_view text) {
  return parse_decimal(text);
}

std::string rank_part(std::string_view column0) {
  size_t p = column0.find('.');
  return std::string(p == std::string_view::npos ? column0 : column0.substr(0, p));
}

// Without a "." the whole column counts as rank and the id is empty; "17.403.2" gives the id
// "403.2".
std::string id_part(std::string_view column0) {
  size_t p = column0.find('.');
  return p == std::string_view::npos ? std::string() : std::string(column0.substr(p + 1));
}

std::string number_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  // Below 1e15 a whole double is exact and fits long long, so 403.0 is written "403" and -0.0 as
  // "0". Larger whole numbers take the general form below.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
    return std::string(buf, p);
  }
  char buf[64];
  auto [p, ec] = platform::double_to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, p);
}

}  // namespace jr::app

// Upload field checks (see upload_request.h). The loop may come as "[object backgr_K]", the
// form the app writes, or as the bare name; the server stores only the bare name.
#include "server/protocol/upload_request.h"

#include <cmath>
#include <cstdio>

#include "server/base/text_fields.h"

namespace jr::server {

namespace {

// Two decimals are printed, then trailing zeros and a bare point are stripped, so equal rates
// share one text: 1.304 prints as "1.30" and becomes "1.3", 1.0 becomes "1". The point stops the
// loop, so zeros of the whole part stay.
std::string normalise_rate(double r) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2f", r);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

bool read_loop(std::string_view text, std::string& out) {
  constexpr std::string_view wrapped_head = "[object ";
  // The size test asks for at least one character between the head and the closing bracket.
  if (text.size() > wrapped_head.size() + 1 && text.substr(0, wrapped_head.size()) == wrapped_head &&
      text.back() == ']')
    text = text.substr(wrapped_head.size(), text.size() - wrapped_head.size() - 1);
  // The length is tested first, which keeps text[7] in range. On refusal out is left untouched.
  if (text.size() != 8 || text.substr(0, 7) != "backgr_" || text[7] < '1' || text[7] > '4') return false;
  out = std::string(text);
  return true;
}

}  // namespace

// The edition is looked up before the other checks, so that each later refusal can carry it for
// the message language.
std::variant<UploadFields, UploadFieldError> parse_upload_fields(std::string_view command) {
  auto f = split_fields(command);
  const Edition* edition = f.size() > 7 ? find_edition(f[7]) : nullptr;
  auto fail = [&](UploadRefusal why) { return UploadFieldError{why, edition}; };
  if (f.size() < 12 || f[0] != "trimite" || !edition) return fail(UploadRefusal::bad_fields);

  UploadFields u;
  u.edition = edition;
  auto session = parse_id(f[1]);
  if (!session) return fail(UploadRefusal::bad_fields);
  u.session = *session;

  u.title = clean_field(f[2], 35);
  // The raw title is cleaned again with a wide limit, so one of 40 characters is refused instead
  // of being stored cut to 35.
  if (utf8_length(u.title) < 2 || utf8_length(clean_field(f[2], 1000)) > 35) return fail(UploadRefusal::no_title);

  if (!read_loop(f[3], u.background)) return fail(UploadRefusal::bad_fields);

  auto rate = parse_number(f[4]);
  if (!rate || *rate < 0.995 || *rate > 1.305) return fail(UploadRefusal::bad_fields);
  u.rate = normalise_rate(*rate);

  auto length = parse_id(f[5]);
  if (!length) return fail(UploadRefusal::bad_fields);
  if (*length < 1 || *length > kMaxTakeSeconds) return fail(UploadRefusal::bad_length);
  u.length_s = *length;

  u.locale = clean_field(f[6], 16);
  auto activity = parse_number(f[8]);
  if (!activity) return fail(UploadRefusal::bad_fields);
  // Out-of-range activity is clamped, not refused: 250 becomes 100 and -3 becomes 0.
  u.activity = std::lround(std::fmax(0.0, std::fmin(100.0, *activity)));
  u.platform = clean_field(f[9], 16);
  auto installation = parse_number(f[10]);
  // The upper bound lies just below the int64_t maximum, so the cast stays defined. A missing or
  // out-of-range number becomes 0 and the upload goes on.
  u.installation =
      installation && *installation >= 0 && *installation < 9.2e18 ? static_cast<int64_t>(*installation) : 0;

  // The size check above guarantees f[11]. Fields "a" and "b" are joined back to "a|b".
  for (size_t i = 11; i < f.size(); ++i) {
    if (i > 11) u.identity.push_back('|');
    u.identity += f[i];
  }
  return u;
}

}  // namespace jr::server

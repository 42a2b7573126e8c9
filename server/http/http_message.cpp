// Request fields and reply helpers (see http_message.h).
#include "server/http/http_message.h"

#include <cctype>

namespace jr::server {

namespace {
// The -1 marks a character that is no hex digit, so percent_decode can tell it from the digit 0.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool iequals(std::string_view a, std::string_view b) {
  // Equal sizes are settled first, so indexing b by a's positions below stays in range.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

bool HttpRequest::has_param(std::string_view name) const {
  for (const auto& field : params)
    if (field.first == name) return true;
  return false;
}

// An empty result means either an absent field or one sent empty; has_param tells the two apart.
std::string HttpRequest::param(std::string_view name) const {
  for (const auto& field : params)
    if (field.first == name) return field.second;
  return "";
}

std::string HttpRequest::header(std::string_view name) const {
  for (const auto& field : headers)
    if (iequals(field.first, name)) return field.second;
  return "";
}

HttpReply HttpReply::text(std::string body, int status) {
  HttpReply r;
  r.status = status;
  r.body.add(std::move(body));
  return r;
}

HttpReply HttpReply::of(std::string body, std::string content_type, int status) {
  HttpReply r = text(std::move(body), status);
  r.content_type = std::move(content_type);
  return r;
}

std::string percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must lie inside the text: "%41" at the end decodes, while "%4" falls through and
    // is copied as it stands.
    if (c == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // "%41" gives 4 * 16 + 1 = 65, an "A". The output isn't scanned again, so "%2541" becomes
        // "%41" and no further.
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    // Only a literal plus turns into a space; an escaped one ("%2B") was already added above as a
    // plus.
    out.push_back(c == '+' && plus_is_space ? ' ' : c);
  }
  return out;
}

void parse_form(std::string_view text, std::vector<std::pair<std::string, std::string>>& out) {
  while (!text.empty()) {
    size_t amp = text.find('&');
    std::string_view field = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
    // Doubled or trailing separators add nothing: "a=1&&b=2&" gives two fields.
    if (field.empty()) continue;
    // The split comes before decoding, so an escaped "&" or "=" stays inside its key or value.
    // Only the first "=" counts: "a=b=c" gives "a" and "b=c".
    size_t eq = field.find('=');
    std::string_view key = field.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : field.substr(eq + 1);
    out.emplace_back(percent_decode(key, true), percent_decode(value, true));
  }
}

const char* status_reason(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 303:
      return "See Other";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 409:
      return "Conflict";
    case 429:
      return "Too Many Requests";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 415:
      return "Unsupported Media Type";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      // Unlisted codes borrow a phrase by range: 204 gives "OK", 422 "Bad Request" and 502
      // "Internal Server Error".
      return status < 300 ? "OK" : status < 500 ? "Bad Request" : "Internal Server Error";
  }
}

}  // namespace jr::server

// Framing checks on the raw head (see request_framing.h). They read the head as it came, before
// the parser joins folded lines or merges repeated fields, so what they refuse cannot reach it.
#include "server/http/request_framing.h"

#include "server/http/asio.h"
#include "server/http/token_compare.h"

namespace jr::server {

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Eighteen digits fit in 64 bits, so an accepted length cannot overflow when it is converted
// later. An empty value, a sign or an inner space fails.
bool all_digits(std::string_view s) {
  if (s.empty() || s.size() > 18) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

constexpr Framing kBad{400, "bad request framing"};

}  // namespace

size_t head_end(std::string_view bytes, size_t from) {
  // Up to three bytes of the blank line's mark may have come with the earlier read, so the search
  // steps back by three: from 10 it starts at 7.
  size_t at = bytes.find("\r\n\r\n", from >= 3 ? from - 3 : 0);
  return at == std::string_view::npos ? at : at + 4;
}

// Walks the fields once, refusing bad lines on the spot, and only gathers what it learns of length
// and transfer coding. Those are judged after the loop, since the verdict depends on both, in
// whichever order they came.
Framing check_framing(std::string_view head) {
  size_t lengths = 0;
  bool length_ok = true, transfer_coded = false;
  std::string_view last_coding;
  size_t start = head.find('\n');  // the fields begin after the request line
  if (start == std::string_view::npos) return kBad;
  ++start;
  while (start < head.size()) {
    size_t end = head.find('\n', start);
    std::string_view line = head.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? head.size() : end + 1;
    // The '\r' is optional here: a line ended by '\n' alone is split off and checked as a field of
    // its own too.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) break;
    // A line that continues the one before (obs-fold) is refused, as RFC 9112 allows.
    if (blank(line.front())) return {400, "folded header lines are not accepted"};
    size_t colon = line.find(':');
    // "Content-Length : 5" is refused here; otherwise the name would keep its space, match none of
    // the names below and go unchecked.
    if (colon == std::string_view::npos || colon == 0 || blank(line[colon - 1])) return kBad;
    std::string_view name = line.substr(0, colon), value = trimmed(line.substr(colon + 1));
    if (same_token(name, "content-encoding")) return {415, "compressed request bodies are not accepted"};
    if (same_token(name, "content-length")) {
      ++lengths;
      length_ok = length_ok && all_digits(value);
    } else if (same_token(name, "transfer-encoding")) {
      transfer_coded = true;
      // Only the final coding matters: "gzip, chunked" yields "chunked". With repeated fields the
      // last one replaces those before it.
      size_t comma = value.rfind(',');
      last_coding = trimmed(comma == std::string_view::npos ? value : value.substr(comma + 1));
    }
  }
  // A length next to a transfer coding, or a last coding other than chunked, leaves the body's end
  // in doubt and gets 400. Plain chunked is well formed but unwanted, so it gets 411.
  if (transfer_coded) {
    if (lengths > 0 || !same_token(last_coding, "chunked")) return kBad;
    return {411, "chunked request bodies are not accepted: send a Content-Length"};
  }
  // One plain number: repeated lengths (even equal ones) and lists or signs are all refused.
  if (lengths > 1 || !length_ok) return kBad;
  return {};
}

FramedRequest frame_one(std::string_view bytes, size_t max_head, size_t max_body) {
  size_t end = head_end(bytes);
  // With no end of head yet, more bytes may still help, unless those already here exceed the
  // limit.
  if (end == std::string_view::npos) return {bytes.size() > max_head ? 431 : -1, 0};
  if (end > max_head) return {431, 0};
  Framing f = check_framing(bytes.substr(0, end));
  if (f.status != 0) return {f.status, 0};
  bhttp::request_parser<bhttp::string_body> parser;
  parser.header_limit(static_cast<uint32_t>(max_head));
  parser.body_limit(max_body);
  beast::error_code ec;
  // The parser gets the head alone first, so its errors and the declared length are dealt with
  // before any body byte is parsed. It must consume exactly up to the end found by head_end(), or
  // the two disagree on where the body starts.
  size_t used = parser.put(net::buffer(bytes.data(), end), ec);
  if (ec == bhttp::error::header_limit) return {431, 0};
  if (ec == bhttp::error::body_limit) return {413, 0};
  if (ec || used != end || !parser.is_header_done()) return {400, 0};
  if (auto length = parser.content_length(); length && *length > max_body) return {413, 0};
  std::string_view rest = bytes.substr(end);
  // Eager parsing lets one put() carry on through the body as far as the bytes reach.
  parser.eager(true);
  while (!parser.is_done() && !rest.empty()) {
    size_t n = parser.put(net::buffer(rest.data(), rest.size()), ec);
    if (ec == bhttp::error::need_more) break;
    if (ec == bhttp::error::body_limit) return {413, 0};
    if (ec) return {400, 0};
    if (n == 0) break;
    rest.remove_prefix(n);
  }
  // A body shorter than its Content-Length is reported as incomplete, like an unfinished head.
  // Bytes after a complete request are ignored.
  if (!parser.is_done()) return {-1, 0};
  return {0, parser.get().body().size()};
}

}  // namespace jr::server

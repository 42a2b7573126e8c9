// One HTTP request as the handlers see it (decoded path, query and form fields, body) and one
// reply (status, type, headers, a body in pieces or an endless broadcast). Parsing is pure.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/http/reply_body.h"

namespace jr::server {

class Broadcast;

// The peer of a request that came through the front's Unix socket: not an address, so no TCP
// peer can ever have it.
inline constexpr const char* kFrontPeer = "front";

struct HttpRequest {
  std::string method;                                        // "GET", "POST", ...
  std::string path;                                          // percent-decoded, without the query
  std::vector<std::pair<std::string, std::string>> params;   // the query's fields, then a form body's
  std::vector<std::string> matches;                          // the route's capture groups, [0] the whole path
  std::vector<std::pair<std::string, std::string>> headers;  // as they came
  std::string body;
  std::string content_type;
  std::string remote_addr;  // the peer's address, "127.0.0.1"; kFrontPeer on the front's socket
  bool via_front = false;   // came in on the front's Unix socket
  bool accepts_gzip = false;
  std::chrono::steady_clock::time_point received{};  // when the whole request was read

  bool has_param(std::string_view name) const;
  std::string param(std::string_view name) const;   // the first value, "" when absent
  std::string header(std::string_view name) const;  // any case in the name; "" when absent
};

struct HttpReply {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  ReplyBody body;
  std::shared_ptr<Broadcast> stream;  // set: an endless chunked reply fed from this broadcast

  static HttpReply text(std::string body, int status = 200);
  static HttpReply of(std::string body, std::string content_type, int status = 200);
};

// "%41+b" -> "A b" with plus_is_space (forms and queries); paths keep "+". Bad escapes stay as they are.
std::string percent_decode(std::string_view text, bool plus_is_space);
// "a=1&b=x%20y&c" -> {{"a","1"},{"b","x y"},{"c",""}}, appended to out.
void parse_form(std::string_view text, std::vector<std::pair<std::string, std::string>>& out);
// The reason phrase of a status ("OK", "Not Found", ...).
const char* status_reason(int status);

}  // namespace jr::server

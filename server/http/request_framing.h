// How a request's head must frame its body before the core reads a byte of it: one plain
// Content-Length or none; no Transfer-Encoding (no client of ours sends a chunked body, and a
// chunked body's extensions and trailers escape both limits); no folded or padded fields. Pure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace jr::server {

struct Framing {
  int status = 0;           // 0: well framed; otherwise the refusal's status (400, 411, 415)
  std::string_view reason;  // the refusal's plain-text body
};

// The offset just past the blank line that ends the head in bytes, or npos when it has not come
// yet. `from` is where a previous search stopped (the bytes before it hold no end).
size_t head_end(std::string_view bytes, size_t from = 0);

// The framing verdict of a whole head (request line and fields, up to and with the blank line).
Framing check_framing(std::string_view head);

// What the core would make of `bytes` as one request, for the tests and the fuzzer: the same
// checks and the same parser settings in the same order. status 0: a whole request (head and
// body) within the limits; body_size its body's length. A head not complete yet is status -1.
struct FramedRequest {
  int status = 0;
  size_t body_size = 0;
};
FramedRequest frame_one(std::string_view bytes, size_t max_head, size_t max_body);

}  // namespace jr::server

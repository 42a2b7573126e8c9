// The HTTP core's framing on any bytes a connection may send: the head's end found across reads
// of any size (as the core resumes its search), the raw-head checks, and the parser with the
// core's limits on the head and body. Any verdict is fine; a crash, an assertion inside the
// parser or a body past its limit is not.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/http/request_framing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the size of the reads; the rest is the connection's bytes.
  size_t piece = 1 + data[0] % 64;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t whole = jr::server::head_end(bytes);
  size_t scanned = 0, found = std::string_view::npos;
  for (size_t have = 0; have < bytes.size() && found == std::string_view::npos;) {
    have = std::min(bytes.size(), have + piece);
    found = jr::server::head_end(bytes.substr(0, have), scanned);
    scanned = have;
  }
  if (found != whole)
    std::abort();  // a search resumed across reads must find what one search finds
  constexpr size_t kHead = 1024, kBody = 4096;
  auto r = jr::server::frame_one(bytes, kHead, kBody);
  if (r.status == 0 &&
      (r.body_size > kBody || jr::server::check_framing(bytes.substr(0, whole)).status != 0))
    std::abort();
  return 0;
}

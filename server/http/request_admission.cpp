// Header checks before the body (see request_admission.h). A request body with any
// Content-Encoding is refused with 415 (RFC 7694): the app never compresses a request that way
// (its upload is a zlib stream inside an ordinary body, inflated with a cap of its own).
#include "server/http/request_admission.h"

#include "server/http/token_compare.h"

namespace jr::server {

Admission admit_header(std::string_view name, std::string_view /*value*/) {
  if (same_token(name, "content-encoding")) return {false, 415, "compressed request bodies are not accepted"};
  return {};
}

Admission request_admission(const std::vector<std::pair<std::string, std::string>>& headers) {
  for (const auto& [name, value] : headers) {
    Admission a = admit_header(name, value);
    if (!a.admitted) return a;
  }
  return {};
}

}  // namespace jr::server

// Header checks before the body (see request_admission.h). A request body with any
// Content-Encoding is refused with 415 (RFC 7694): the app never compresses a request that way
// (its upload is a zlib stream inside an ordinary body, inflated with a cap of its own).
#include "server/http/request_admission.h"

namespace jr::server {

namespace {
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}
}  // namespace

Admission admit_header(std::string_view name, std::string_view /*value*/) {
  if (same_name(name, "content-encoding")) return {false, 415, "compressed request bodies are not accepted"};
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

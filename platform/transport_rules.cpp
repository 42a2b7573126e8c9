// Transport rules (see transport_rules.h). Pure string work: no resolving, so "localhost" counts
// as loopback by name and any other name must use HTTPS.
#include "platform/transport_rules.h"

#include <cctype>

namespace jr::platform {

namespace {
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
// Only s is lowered, so head must be given in lower case for the match to ignore case.
bool starts_with(std::string_view s, std::string_view head) {
  return s.size() >= head.size() && lower(s.substr(0, head.size())) == head;
}
}  // namespace

std::string url_host(std::string_view url) {
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view rest = url.substr(scheme + 3);
  // The authority is cut off first, so an '@' or ':' in a path or query cannot be taken for a user
  // part or port.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  // Brackets are handled before the port cut because an IPv6 host holds colons itself:
  // "[::1]:8080" gives "::1". An unclosed bracket gives an empty host, which transport_allowed
  // refuses.
  if (!rest.empty() && rest.front() == '[') {
    size_t close = rest.find(']');
    return close == std::string_view::npos ? std::string{} : lower(rest.substr(1, close - 1));
  }
  return lower(rest.substr(0, rest.find(':')));
}

// Expects lower case, as url_host returns it; the comparison with "localhost" is exact.
bool is_loopback_host(std::string_view host) {
  if (host == "localhost" || host == "::1") return true;
  // 127.a.b.c with four decimal parts, each 0..255.
  if (host.substr(0, 4) != "127.") return false;
  int parts = 0;
  size_t i = 0;
  // The bound includes host.size() so that a trailing dot yields one more, empty part:
  // "127.0.0.1." is refused.
  while (i <= host.size()) {
    size_t end = host.find('.', i);
    if (end == std::string_view::npos) end = host.size();
    std::string_view part = host.substr(i, end - i);
    // At most three digits keeps v at 999 or below, so it cannot overflow before the range check.
    if (part.empty() || part.size() > 3) return false;
    int v = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    if (v > 255) return false;
    ++parts;
    i = end + 1;
  }
  // Short forms such as "127.1" have too few parts and do not count as loopback.
  return parts == 4;
}

bool transport_allowed(std::string_view url) {
  if (starts_with(url, "https://")) return !url_host(url).empty();
  if (starts_with(url, "http://")) return is_loopback_host(url_host(url));
  return false;
}

// An address left empty is refused and listed too, and one used twice appears twice.
std::vector<std::string> refused_addresses(const Config& config) {
  std::vector<std::string> all;
  for (const auto& [code, e] : config.editions) all.push_back(e.web);
  all.push_back(config.secure_endpoint);
  all.push_back(config.radio_stream);
  all.push_back(config.graph_base);
  std::vector<std::string> out;
  for (const auto& a : all)
    if (!transport_allowed(a)) out.push_back(a);
  return out;
}

}  // namespace jr::platform

// Channel checks for the desk and the metrics (see desk_access.h).
#include "server/desk/desk_access.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace jr::server {

bool is_loopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

namespace {
bool trusted(const std::string& peer, const std::vector<std::string>& proxies) {
  return std::find(proxies.begin(), proxies.end(), peer) != proxies.end();
}
}  // namespace

bool desk_channel_allowed(const Arrival& a, const std::vector<std::string>& trusted_proxies) {
  if (a.tls) return true;
  // Without X-Forwarded-For the request counts as direct, so plain HTTP passes from this machine
  // only.
  if (a.forwarded_for.empty()) return is_loopback(a.peer);
  return trusted(a.peer, trusted_proxies) && a.forwarded_proto == "https";
}

bool metrics_allowed(const Arrival& a, const std::vector<std::string>& trusted_proxies,
                     const std::string& authorization, const std::string& metrics_token) {
  if (a.forwarded_for.empty() && (is_loopback(a.peer) || trusted(a.peer, trusted_proxies))) return true;
  // With no token set, the expected text would be just "Bearer ", which anyone could send.
  if (metrics_token.empty()) return false;
  std::string expected = "Bearer " + metrics_token;
  // Lengths are compared first because the constant-time compare reads expected.size() bytes of
  // both.
  return authorization.size() == expected.size() &&
         CRYPTO_memcmp(authorization.data(), expected.data(), expected.size()) == 0;
}

namespace {
// "host:port" -> "host"; "[::1]:8443" -> "[::1]".
std::string without_port(const std::string& authority) {
  size_t close = authority.rfind(']');
  size_t colon = authority.rfind(':');
  // In "[::1]" the last colon is inside the brackets, so there is no port to cut.
  if (colon == std::string::npos || (close != std::string::npos && colon < close)) return authority;
  return authority.substr(0, colon);
}
}  // namespace

bool origin_matches_host(const std::string& origin, const std::string& host) {
  size_t scheme = origin.find("://");
  if (scheme == std::string::npos || host.empty()) return false;
  std::string authority = origin.substr(scheme + 3);
  if (authority.empty() || authority.find_first_of("/@?#") != std::string::npos) return false;
  return without_port(authority) == without_port(host);
}

}  // namespace jr::server

// Who may open one more connection: an address (an IPv6 /64, which one subscriber usually holds
// whole) has a cap of its own well under the server's, and the last slots under the server's
// cap are kept for addresses that hold none yet. Pure; the core keeps the counts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace jr::server {

// "10.1.2.3" -> "10.1.2.3"; "::ffff:10.1.2.3" -> "10.1.2.3"; "2001:db8:1:2:3::4" -> "2001:db8:1:2::/64".
// Text that is no address is its own key.
std::string address_key(std::string_view address);
// The network an address belongs to for the wider limits: an IPv4 /24 ("10.1.2.0/24") or an
// IPv6 /64.
std::string network_prefix(std::string_view address);

struct ConnectionCap {
  size_t max_connections = 16000;  // the server's
  size_t per_address = 0;          // 0: max_connections / 8, at least 64
  size_t kept_for_newcomers = 0;   // 0: max_connections / 16 (none when per_address >= max_connections)
};

// Whether a connection from an address that holds `held` of the server's `live` ones is taken.
bool admit_connection(size_t live, size_t held, const ConnectionCap& cap);

}  // namespace jr::server

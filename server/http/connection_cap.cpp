// The per-address connection rules and address keys (see connection_cap.h).
#include "server/http/connection_cap.h"

#include <algorithm>

#include "server/http/asio.h"

namespace jr::server {

namespace {

// The address as one, with IPv4-mapped IPv6 addresses read as IPv4; nullopt-like false when the
// text is no address.
bool parse(std::string_view text, net::ip::address& out) {
  beast::error_code ec;
  out = net::ip::make_address(std::string(text), ec);
  if (ec) return false;
  if (out.is_v6() && out.to_v6().is_v4_mapped()) out = net::ip::make_address_v4(net::ip::v4_mapped, out.to_v6());
  return true;
}

std::string v6_prefix64(const net::ip::address_v6& a) {
  auto bytes = a.to_bytes();
  for (size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
  return net::ip::address_v6(bytes).to_string() + "/64";
}

}  // namespace

std::string address_key(std::string_view address) {
  net::ip::address a;
  if (!parse(address, a)) return std::string(address);
  return a.is_v4() ? a.to_string() : v6_prefix64(a.to_v6());
}

std::string network_prefix(std::string_view address) {
  net::ip::address a;
  if (!parse(address, a)) return std::string(address);
  if (a.is_v6()) return v6_prefix64(a.to_v6());
  auto bytes = a.to_v4().to_bytes();
  bytes[3] = 0;
  return net::ip::address_v4(bytes).to_string() + "/24";
}

bool admit_connection(size_t live, size_t held, const ConnectionCap& cap) {
  size_t max = cap.max_connections;
  // By default an eighth of the server's cap, but never under 64 (one household, one school);
  // slots are kept for newcomers only where an address's cap is below the server's.
  size_t per_address = cap.per_address ? cap.per_address : std::max<size_t>(64, max / 8);
  size_t kept = cap.kept_for_newcomers ? cap.kept_for_newcomers : per_address < max ? max / 16 : 0;
  if (live >= max || held >= per_address) return false;
  // The last slots go only to an address that holds none.
  return held == 0 || live + kept < max;
}

}  // namespace jr::server

// The client's address behind a trusted front (see client_address.h).
#include "server/http/client_address.h"

#include <algorithm>
#include <cctype>

namespace jr::server {

namespace {

// An IPv4 or IPv6 address in text: digits, hex letters, dots and colons, of a sane length.
bool looks_like_address(const std::string& s) {
  if (s.empty() || s.size() > 45) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == ':'; });
}

}  // namespace

bool front_key_matches(const std::string& presented, const std::string& key) {
  if (key.empty()) return true;
  if (presented.size() != key.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < key.size(); ++i)
    diff = static_cast<unsigned char>(diff |
                                      (static_cast<unsigned char>(presented[i]) ^ static_cast<unsigned char>(key[i])));
  return diff == 0;
}

std::string client_address(const std::string& peer, const std::string& forwarded_for,
                           const std::vector<std::string>& trusted_proxies) {
  if (forwarded_for.empty() || std::find(trusted_proxies.begin(), trusted_proxies.end(), peer) == trusted_proxies.end())
    return peer;
  size_t comma = forwarded_for.rfind(',');
  std::string last = forwarded_for.substr(comma == std::string::npos ? 0 : comma + 1);
  last.erase(0, last.find_first_not_of(' '));
  last.erase(last.find_last_not_of(' ') + 1);
  return looks_like_address(last) ? last : peer;
}

}  // namespace jr::server

// The address a request came from. Behind a front (nginx in a cluster) every connection comes
// from the front, which names the client in X-Forwarded-For; the per-address limits need the
// client's address. The header is believed only from a front the server was told to trust
// (--trusted-proxy), and only its last entry: the one that front added itself. An address alone
// does not tell the front from another process on its host, so the front also proves itself
// with a secret it sends in X-Front-Key (--front-key-file); without it the header is ignored.
#pragma once

#include <string>
#include <vector>

namespace jr::server {

std::string client_address(const std::string& peer, const std::string& forwarded_for,
                           const std::vector<std::string>& trusted_proxies);

// True when no front key is set, or the presented one is that key (compared in constant time).
bool front_key_matches(const std::string& presented, const std::string& key);

}  // namespace jr::server

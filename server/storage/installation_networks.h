// Where each installation has been seen: the networks (an IPv4 /24, an IPv6 /64) its number was
// honoured from, its 16 most recent, in the store every server shares (a restart forgets none).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace jr::server {

class InstallationNetworks {
 public:
  virtual ~InstallationNetworks() = default;
  // Notes that installation was seen on network at now; past 16 networks the least recently
  // seen one is forgotten.
  virtual void note_network(int64_t installation, const std::string& network, int64_t now) = 0;
  // When installation was last noted on network (the time of that note); none when never.
  virtual std::optional<int64_t> network_seen_at(int64_t installation, const std::string& network) = 0;
  // Forgets every network last noted before the time; the count forgotten.
  virtual int64_t forget_networks_before(int64_t seen_before) = 0;
};

inline constexpr int64_t kNetworksKept = 16;

}  // namespace jr::server

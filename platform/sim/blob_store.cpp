// The simulated blob store.
#include "platform/sim/blob_store.h"

namespace jr::sim {

// Returns a copy; nullopt means no such name, while a stored empty blob comes back as an empty
// vector.
std::optional<std::vector<uint8_t>> SimBlobStore::read(const std::string& name) {
  auto it = blobs_.find(name);
  if (it == blobs_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::vector<std::string>> SimBlobStore::names() {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : blobs_) out.push_back(name);
  return out;
}

// Replaces the bytes already held under the name; this write has no failing case.
bool SimBlobStore::write(const std::string& name, const std::vector<uint8_t>& bytes) {
  blobs_[name] = bytes;
  return true;
}

}  // namespace jr::sim

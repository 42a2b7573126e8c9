// The simulated blob store.
#include "platform/sim/blob_store.h"

namespace jr::sim {

// Keeps whole blobs in a map by name: reads return copies, and a write replaces the blob already
// there.
std::optional<std::vector<uint8_t>> SimBlobStore::read(const std::string& name) {
  auto it = blobs_.find(name);
  if (it == blobs_.end()) return std::nullopt;
  return it->second;
}

bool SimBlobStore::write(const std::string& name, const std::vector<uint8_t>& bytes) {
  blobs_[name] = bytes;
  return true;
}

}  // namespace jr::sim

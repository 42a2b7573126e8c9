// The simulated blob store: named blobs in memory that outlive a controller, for the media cache.
#pragma once

#include <map>

#include "platform/devices/blob_store.h"

namespace jr::sim {

class SimBlobStore : public platform::BlobStore {
 public:
  std::optional<std::vector<uint8_t>> read(const std::string& name) override;
  bool write(const std::string& name, const std::vector<uint8_t>& bytes) override;
  void remove(const std::string& name) override { blobs_.erase(name); }
  std::optional<std::vector<std::string>> names() override;

  std::map<std::string, std::vector<uint8_t>>& blobs() { return blobs_; }

 private:
  std::map<std::string, std::vector<uint8_t>> blobs_;
};

}  // namespace jr::sim

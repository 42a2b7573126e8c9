// Named blobs kept on the device for the media cache: a device each platform implements (files
// in a folder on the desktop, IndexedDB on the web, memory in the simulator).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jr::platform {

// Where a platform keeps named blobs (files in a folder on the desktop, memory in the
// simulator). Names are the cache's own ([A-Za-z0-9_.-] only). A write is whole or not at all.
class BlobStore {
 public:
  virtual ~BlobStore() = default;
  virtual std::optional<std::vector<uint8_t>> read(const std::string& name) = 0;
  virtual bool write(const std::string& name, const std::vector<uint8_t>& bytes) = 0;
  virtual void remove(const std::string& name) = 0;
  // Every name in the store, with what a killed write left behind (temporary names); nullopt
  // when the store cannot list them.
  virtual std::optional<std::vector<std::string>> names() { return std::nullopt; }
};

}  // namespace jr::platform

// The desktop's blob store: one file a blob in a folder of the data folder, each written to a
// temporary name and renamed into place, so a kill leaves the old blob or the new one.
#pragma once

#include <string>

#include "platform/devices/blob_store.h"

namespace jr::platform::desktop {

class DirBlobStore : public BlobStore {
 public:
  explicit DirBlobStore(std::string folder);
  std::optional<std::vector<uint8_t>> read(const std::string& name) override;
  bool write(const std::string& name, const std::vector<uint8_t>& bytes) override;
  void remove(const std::string& name) override;
  std::optional<std::vector<std::string>> names() override;

 private:
  std::string path(const std::string& name) const;
  std::string folder_;
};

}  // namespace jr::platform::desktop

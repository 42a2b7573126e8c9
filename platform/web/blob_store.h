// The web's blob store for the media cache: every blob in IndexedDB (shell/durable.js), read
// synchronously from a bounded memory window of what this run wrote, read or was handed at start.
#pragma once

#include "platform/devices/blob_store.h"
#include "platform/web/memory_window.h"

namespace jr::platform::web {

// At start the page hands over the cache's index and the most recently kept blobs (8 MB); a
// blob outside the window reads as absent, so the cache forgets it and the app downloads it
// again. Writes go to IndexedDB as they come (refused or full: memory only, a console line).
class WebBlobStore : public BlobStore {
 public:
  static constexpr uint64_t kWindowBytes = 8ull << 20;
  WebBlobStore();
  std::optional<std::vector<uint8_t>> read(const std::string& name) override;
  bool write(const std::string& name, const std::vector<uint8_t>& bytes) override;
  void remove(const std::string& name) override;

 private:
  MemoryWindow window_{kWindowBytes};
};

}  // namespace jr::platform::web

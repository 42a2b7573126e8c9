// The jokes' sound files kept on the device after they were heard, so that they play again
// without the network: least recently used out first, within a size limit, surviving restarts.
// At start it makes the store agree with its index again after a kill (see recover()).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/devices/blob_store.h"

namespace jr::platform {

struct CacheEntry {
  uint64_t bytes = 0;
  uint64_t last_use = 0;  // the cache's own use counter: larger is more recent
};

// The keys to drop, least recently used first, so that `incoming` more bytes fit in `limit`.
std::vector<std::string> lru_evictions(const std::map<std::string, CacheEntry>& index,
                                       uint64_t incoming, uint64_t limit);

class MediaCache {
 public:
  MediaCache(BlobStore& blobs, uint64_t limit_bytes);

  bool has(const std::string& key) const { return index_.count(key) > 0; }
  // The kept bytes, now the most recently used; nullopt when not kept or unreadable.
  std::optional<std::vector<uint8_t>> get(const std::string& key);
  // Keeps the bytes, dropping the least recently used entries to fit. A file larger than the
  // whole limit is not kept.
  void put(const std::string& key, const std::vector<uint8_t>& bytes);
  // Of the keys starting with `prefix`, keeps only those in `wanted` (the rest are dropped).
  void keep_only(const std::string& prefix, const std::set<std::string>& wanted);
  // The same, asking `wanted` of each kept key (the kept files are few; the list they are
  // checked against may hold many thousands of jokes).
  void keep_only(const std::string& prefix, const std::function<bool(const std::string&)>& wanted);
  uint64_t size_bytes() const;
  uint64_t limit_bytes() const { return limit_; }

 private:
  static std::string blob_name(const std::string& key);
  void drop(const std::string& key);
  void load_index();
  void save_index();
  // A kill between a blob's write and the index's leaves a blob the index does not list, or a
  // temporary file: the first is adopted (as the least recently used), the second removed, as
  // is anything else the cache did not name; entries whose blob is gone are forgotten. Then the
  // limit holds again.
  void recover();

  BlobStore& blobs_;
  uint64_t limit_;
  uint64_t use_counter_ = 0;
  std::map<std::string, CacheEntry> index_;
};

}  // namespace jr::platform

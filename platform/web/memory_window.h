// The sound files a web run can read at once: a bounded copy in memory of the blobs this run
// wrote, read, or was handed at start, the least recently used leaving first.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace jr::platform::web {

class MemoryWindow {
 public:
  explicit MemoryWindow(uint64_t budget_bytes) : budget_(budget_bytes) {}
  // Kept, now the most recent; older ones leave to fit. A blob larger than the budget is not kept.
  void put(const std::string& name, std::vector<uint8_t> bytes);
  // The bytes, now the most recent; nullopt when not held.
  std::optional<std::vector<uint8_t>> get(const std::string& name);
  void remove(const std::string& name);
  uint64_t size_bytes() const { return size_; }

 private:
  struct Entry {
    std::vector<uint8_t> bytes;
    std::list<std::string>::iterator use;
  };
  uint64_t budget_;
  uint64_t size_ = 0;
  std::list<std::string> uses_;  // most recent first
  std::map<std::string, Entry> entries_;
};

}  // namespace jr::platform::web

// Keeps recently served media files in memory. Every lookup checks the file on disk (size,
// modification time, inode), so a file moved away by moderation is never served from memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace jr::server {

class FileCache {
 public:
  explicit FileCache(size_t budget_bytes) : budget_(budget_bytes) {}
  // The file's bytes, or nullptr when it does not exist or cannot be read.
  std::shared_ptr<const std::string> get(const std::filesystem::path& path);

 private:
  struct Entry {
    uint64_t size = 0, inode = 0;
    int64_t mtime_ns = 0;
    std::shared_ptr<const std::string> data;
  };
  size_t budget_;
  size_t used_ = 0;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace jr::server

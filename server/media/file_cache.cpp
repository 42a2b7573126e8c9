// Media file cache (see file_cache.h). When the budget is spent the cache starts over empty:
// simple, and the working set of a joke edition is small.
#include "server/media/file_cache.h"

#include <sys/stat.h>

#include <fstream>

namespace jr::server {

// Each call stats the file, so a hit needs no read but still notices a replaced file by its size,
// inode or modification time.
std::shared_ptr<const std::string> FileCache::get(const std::filesystem::path& path) {
  struct stat st {};
  const std::string key = path.string();
  if (::stat(key.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it != entries_.end()) {
      used_ -= it->second.data->size();
      entries_.erase(it);
    }
    return nullptr;
  }
  const int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.size == static_cast<uint64_t>(st.st_size) && it->second.inode == st.st_ino &&
        it->second.mtime_ns == mtime)
      return it->second.data;
  }
  // Read without the lock, so a slow disk does not hold up hits on other files; two threads may
  // read the same file at once.
  std::ifstream in(key, std::ios::binary);
  if (!in) return nullptr;
  auto data = std::make_shared<std::string>(static_cast<size_t>(st.st_size), '\0');
  in.read(data->data(), st.st_size);
  if (in.gcount() != st.st_size) return nullptr;
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  // A stale version, or one another thread stored meanwhile, leaves first, so used_ stays the sum
  // of the entries' sizes.
  if (it != entries_.end()) {
    used_ -= it->second.data->size();
    entries_.erase(it);
  }
  // A file over the whole budget is returned but not kept. With a 64 MiB budget and 60 used, a 5
  // MiB file empties the map and leaves used_ at 5; replies still sending dropped files hold their
  // own shared_ptr.
  if (data->size() <= budget_) {
    if (used_ + data->size() > budget_) {
      entries_.clear();
      used_ = 0;
    }
    entries_[key] = Entry{static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_ino), mtime, data};
    used_ += data->size();
  }
  return data;
}

}  // namespace jr::server

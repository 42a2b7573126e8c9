// The bounded in-memory copy of blobs: most recent first, the oldest out when over budget.
#include "platform/web/memory_window.h"

namespace jr::platform::web {

void MemoryWindow::put(const std::string& name, std::vector<uint8_t> bytes) {
  // Removing the old copy first keeps a replaced name from counting twice in size_; a blob over
  // the budget then leaves no older copy behind.
  remove(name);
  if (bytes.size() > budget_) return;
  while (size_ + bytes.size() > budget_ && !uses_.empty()) remove(uses_.back());
  uses_.push_front(name);
  size_ += bytes.size();
  entries_[name] = Entry{std::move(bytes), uses_.begin()};
}

std::optional<std::vector<uint8_t>> MemoryWindow::get(const std::string& name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return std::nullopt;
  // splice relinks the node without invalidating iterators, so the entry's use stays correct.
  uses_.splice(uses_.begin(), uses_, it->second.use);
  return it->second.bytes;
}

void MemoryWindow::remove(const std::string& name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return;
  size_ -= it->second.bytes.size();
  // In put's eviction loop name refers to the string this erase destroys, so the entry is erased
  // by iterator.
  uses_.erase(it->second.use);
  entries_.erase(it);
}

}  // namespace jr::platform::web

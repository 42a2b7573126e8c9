// The media cache: an index of keys with sizes and last uses kept beside the blobs, and the
// least-recently-used rule that makes room.
#include "platform/media_cache.h"

#include <algorithm>
#include <optional>
#include <sstream>

namespace jr::platform {

namespace {
// The in-memory index decides what counts as kept, and the blobs only hold the bytes. Public calls
// that change the index rewrite it whole as one blob before returning, so entries and their order
// of use outlast a restart. This name cannot clash with a sound's blob, since those start with
// "m_".
constexpr const char* kIndex = "index";
}

std::vector<std::string> lru_evictions(const std::map<std::string, CacheEntry>& index,
                                       uint64_t incoming, uint64_t limit) {
  uint64_t total = 0;
  for (const auto& [key, e] : index) total += e.bytes;
  if (total + incoming <= limit) return {};
  std::vector<std::pair<uint64_t, std::string>> by_use;
  for (const auto& [key, e] : index) by_use.emplace_back(e.last_use, key);
  std::sort(by_use.begin(), by_use.end());
  std::vector<std::string> out;
  for (const auto& [use, key] : by_use) {
    // With limit 100, entries of 40 (older) and 50, and 30 incoming, 120 is too much; dropping the
    // 40 leaves 80, and the loop stops.
    if (total + incoming <= limit) break;
    total -= index.at(key).bytes;
    out.push_back(key);
  }
  return out;
}

MediaCache::MediaCache(BlobStore& blobs, uint64_t limit_bytes)
    : blobs_(blobs), limit_(limit_bytes) {
  load_index();
  recover();
}

namespace {
// The key a blob name stands for ("m_" and the key's bytes in hex), nullopt for other names.
std::optional<std::string> key_of(const std::string& name) {
  if (name.rfind("m_", 0) != 0 || name.size() % 2 != 0 || name.size() == 2) return std::nullopt;
  auto nibble = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  std::string key;
  for (size_t i = 2; i < name.size(); i += 2) {
    int hi = nibble(name[i]), lo = nibble(name[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key.push_back(static_cast<char>(hi * 16 + lo));
  }
  return key;
}
}  // namespace

void MediaCache::recover() {
  auto names = blobs_.names();
  if (!names) return;
  bool changed = false;
  std::set<std::string> present;
  for (const std::string& name : *names) {
    if (name == kIndex) continue;
    auto key = key_of(name);
    // A temporary file ("m_....tmp123", "index.tmp123") or a name that is not the cache's.
    if (!key || key->find_first_of(" \t\r\n") != std::string::npos) {
      blobs_.remove(name);
      continue;
    }
    present.insert(*key);
    if (index_.count(*key)) continue;
    auto bytes = blobs_.read(name);
    if (!bytes) continue;
    index_[*key] = CacheEntry{bytes->size(), 0};  // adopted as the first to go
    changed = true;
  }
  for (auto it = index_.begin(); it != index_.end();) {
    if (present.count(it->first)) {
      ++it;
      continue;
    }
    it = index_.erase(it);
    changed = true;
  }
  for (const auto& k : lru_evictions(index_, 0, limit_)) {
    drop(k);
    changed = true;
  }
  if (changed) save_index();
}

std::string MediaCache::blob_name(const std::string& key) {
  // Keys are the app's (edition and joke id), but a name never leaves the cache's folder.
  static const char* hex = "0123456789abcdef";
  std::string name = "m_";
  // Two hex digits per byte give each key its own name, even where file names ignore case: "A" is
  // m_41 and "a" is m_61.
  for (unsigned char ch : key) {
    name.push_back(hex[ch >> 4]);
    name.push_back(hex[ch & 15]);
  }
  return name;
}

void MediaCache::load_index() {
  auto bytes = blobs_.read(kIndex);
  if (!bytes) return;
  std::istringstream in(std::string(bytes->begin(), bytes->end()));
  std::string key;
  CacheEntry e;
  // Reading stops at the first entry that does not parse; those before it stay.
  while (in >> key >> e.bytes >> e.last_use) {
    index_[key] = e;
    // Resuming from the largest stored use makes the next use newer than every loaded entry.
    use_counter_ = std::max(use_counter_, e.last_use);
  }
}

void MediaCache::save_index() {
  std::string text;
  for (const auto& [key, e] : index_)
    text += key + " " + std::to_string(e.bytes) + " " + std::to_string(e.last_use) + "\n";
  blobs_.write(kIndex, std::vector<uint8_t>(text.begin(), text.end()));
}

// Does not save the index; callers do so once after their last drop.
void MediaCache::drop(const std::string& key) {
  blobs_.remove(blob_name(key));
  index_.erase(key);
}

std::optional<std::vector<uint8_t>> MediaCache::get(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  auto bytes = blobs_.read(blob_name(key));
  if (!bytes || bytes->size() != it->second.bytes) {
    drop(key);  // gone or damaged underneath us: forget it
    save_index();
    return std::nullopt;
  }
  it->second.last_use = ++use_counter_;
  save_index();
  return bytes;
}

void MediaCache::put(const std::string& key, const std::vector<uint8_t>& bytes) {
  // A key with blanks would break the index's lines; the app's keys never have them.
  if (key.empty() || key.find_first_of(" \t\r\n") != std::string::npos) return;
  if (bytes.size() > limit_) return;
  auto rest = index_;
  // The key's old size must not count, as its blob is being replaced: with limit 100 and another
  // entry of 30, going from 60 to 70 bytes evicts nothing.
  rest.erase(key);
  for (const auto& k : lru_evictions(rest, bytes.size(), limit_)) drop(k);
  if (!blobs_.write(blob_name(key), bytes)) {
    // After a failed write the key is forgotten, even if it was kept before.
    index_.erase(key);
  } else {
    index_[key] = CacheEntry{bytes.size(), ++use_counter_};
  }
  save_index();
}

void MediaCache::keep_only(const std::string& prefix, const std::set<std::string>& wanted) {
  keep_only(prefix, [&wanted](const std::string& key) { return wanted.count(key) > 0; });
}

void MediaCache::keep_only(const std::string& prefix,
                           const std::function<bool(const std::string&)>& wanted) {
  std::vector<std::string> gone;
  for (const auto& [key, e] : index_)
    if (key.rfind(prefix, 0) == 0 && !wanted(key)) gone.push_back(key);
  if (gone.empty()) return;
  for (const auto& k : gone) drop(k);
  save_index();
}

uint64_t MediaCache::size_bytes() const {
  uint64_t total = 0;
  for (const auto& [key, e] : index_) total += e.bytes;
  return total;
}

}  // namespace jr::platform

// Kept access reads (see access_cache.h).
#include "server/storage/sqlite/access_cache.h"

namespace jr::server {

std::optional<AccessState> AccessCache::find(int64_t installation, std::string_view edition, int64_t alive_since,
                                             const WalMark& mark, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (!mark_ || *mark_ != mark) return std::nullopt;
  auto it = entries_.find(installation);
  if (it == entries_.end()) return std::nullopt;
  const Entry& e = it->second;
  if (e.edition != edition || alive_since < e.alive_since || now - e.read_at >= kMaxAge || now < e.read_at)
    return std::nullopt;
  AccessState st = e.state;
  // The kept session is the latest seen in the older window; if it is out of the newer one, so
  // is every other the read would have found.
  if (st.session && st.session->last_seen < alive_since) st.session.reset();
  return st;
}

void AccessCache::keep(int64_t installation, std::string_view edition, int64_t alive_since, const WalMark& mark,
                       Clock::time_point read_at, const AccessState& state) {
  const size_t ids = state.heard.size() + state.voted.size();
  std::lock_guard lock(mutex_);
  if (!mark_ || *mark_ != mark) {
    entries_.clear();
    ids_ = 0;
    mark_ = mark;
  }
  if (auto it = entries_.find(installation); it != entries_.end()) {
    ids_ -= it->second.state.heard.size() + it->second.state.voted.size();
    entries_.erase(it);
  }
  if (ids > kMaxIds) return;
  if (entries_.size() >= kMaxEntries || ids_ + ids > kMaxIds) {
    entries_.clear();
    ids_ = 0;
  }
  entries_.emplace(installation, Entry{std::string(edition), alive_since, read_at, state});
  ids_ += ids;
}

size_t AccessCache::size() {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace jr::server

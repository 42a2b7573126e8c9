// The broadcast ring (see broadcast.h). Chunk i lives in slot i % capacity until chunk
// i + capacity takes its place.
#include "server/http/broadcast.h"

#include <algorithm>

namespace jr::server {

// Numbers chunks from 0 and keeps the newest in a ring, while each reader holds its own position.
// publish stores a chunk and then wakes the listeners; read copies out shared pointers, so a chunk
// outlives its slot. One mutex guards ring, head and listeners. The burst stays below the ring
// size, so a new listener is not overrun by the very next chunk.
Broadcast::Broadcast(size_t capacity, size_t burst)
    : ring_(std::max<size_t>(capacity, 2)), burst_(std::min(burst, ring_.size() - 1)) {}

void Broadcast::publish(std::string chunk) {
  auto shared = std::make_shared<const std::string>(std::move(chunk));
  std::vector<std::shared_ptr<BroadcastListener>> awake;
  {
    std::lock_guard lock(mutex_);
    ring_[head_ % ring_.size()] = std::move(shared);
    ++head_;
    // Waking from a copy keeps the mutex free, so a wake that reads or joins cannot deadlock.
    awake = listeners_;
  }
  std::vector<BroadcastListener*> gone;
  for (auto& l : awake)
    if (!l->wake()) gone.push_back(l.get());
  if (gone.empty()) return;
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const auto& l) { return std::find(gone.begin(), gone.end(), l.get()) != gone.end(); });
}

uint64_t Broadcast::join(std::shared_ptr<BroadcastListener> listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
  // With 10 chunks published and a burst of 3, the listener starts at 7.
  return head_ > burst_ ? head_ - burst_ : 0;
}

Broadcast::Read Broadcast::read(uint64_t& next, std::vector<std::shared_ptr<const std::string>>& out,
                                size_t max_chunks) {
  std::lock_guard lock(mutex_);
  // With 4 slots and head_ at 10, positions 6 to 9 remain, so 5 is overrun. The first test keeps
  // the unsigned subtraction from wrapping.
  if (head_ > ring_.size() && next < head_ - ring_.size()) return Read::overrun;
  if (next >= head_) return Read::nothing_new;
  for (size_t n = 0; next < head_ && n < max_chunks; ++n, ++next) out.push_back(ring_[next % ring_.size()]);
  return Read::ok;
}

size_t Broadcast::listeners() {
  std::lock_guard lock(mutex_);
  return listeners_.size();
}

uint64_t Broadcast::published() {
  std::lock_guard lock(mutex_);
  return head_;
}

}  // namespace jr::server

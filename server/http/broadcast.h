// One producer, many listeners: each chunk is written once into a ring of shared chunks and every
// listener reads it from there at its own position. A listener that falls a whole ring behind is
// told so (and dropped by its connection) instead of being buffered for. The broadcast holds its
// listeners until they say they have gone.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace jr::server {

class BroadcastListener {
 public:
  virtual ~BroadcastListener() = default;
  // A new chunk is ready. Called on the producer's thread: hand the work to the listener's own.
  // False: the listener has gone and is let go.
  virtual bool wake() = 0;
};

class Broadcast {
 public:
  // capacity: chunks kept; burst: chunks a new listener gets at once (at most capacity - 1).
  Broadcast(size_t capacity, size_t burst);

  void publish(std::string chunk);  // the producer
  // Registers a listener; returns the position of its first chunk.
  uint64_t join(std::shared_ptr<BroadcastListener> listener);

  enum class Read { ok, nothing_new, overrun };
  // Up to max_chunks chunks from `next` on, appended to out; next moves past them.
  Read read(uint64_t& next, std::vector<std::shared_ptr<const std::string>>& out, size_t max_chunks);

  size_t listeners();
  uint64_t published();  // chunks so far

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<const std::string>> ring_;
  uint64_t head_ = 0;  // position of the next chunk to publish
  size_t burst_;
  std::vector<std::shared_ptr<BroadcastListener>> listeners_;
};

}  // namespace jr::server

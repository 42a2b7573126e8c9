// Plays the radio loop into a broadcast at its bit rate: a timer on the server's event loop cuts
// whole frames into chunks (already in chunked transfer coding) as they fall due, starting with
// the burst a new listener receives at once.
#pragma once

#include <chrono>
#include <memory>

#include "server/http/asio.h"
#include "server/http/broadcast.h"
#include "server/radio/radio_stream.h"

namespace jr::server {

class RadioPlayer : public std::enable_shared_from_this<RadioPlayer> {
 public:
  static constexpr uint64_t kBurstMs = 2000;
  static constexpr uint64_t kTickMs = 200;
  static constexpr uint64_t kRingMs = 16000;  // a listener further behind than this is dropped

  RadioPlayer(net::io_context& io, const RadioLoop& loop);
  // Publishes the burst and ticks until the event loop stops.
  void start();
  const std::shared_ptr<Broadcast>& broadcast() const { return broadcast_; }

 private:
  void tick();
  void publish_until(uint64_t due);  // whole frames until `due` bytes are out
  void schedule();

  net::steady_timer timer_;
  const RadioLoop& loop_;
  std::vector<size_t> frames_;
  std::shared_ptr<Broadcast> broadcast_;
  std::chrono::steady_clock::time_point start_;
  uint64_t sent_ = 0;  // bytes published since start
  size_t frame_ = 0;   // next frame of the loop
  size_t offset_ = 0;  // its offset in the loop
};

}  // namespace jr::server

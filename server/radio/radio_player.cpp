// Radio pacing (see radio_player.h). Each tick publishes the frames due by then, so a listener's
// bytes follow radio_bytes_due however late a tick fires.
#include "server/radio/radio_player.h"

namespace jr::server {

namespace {
size_t chunks_for(uint64_t ms) {
  return static_cast<size_t>((ms + RadioPlayer::kTickMs - 1) / RadioPlayer::kTickMs);
}
}  // namespace

RadioPlayer::RadioPlayer(net::io_context& io, const RadioLoop& loop)
    : timer_(io),
      loop_(loop),
      frames_(mp3_frame_sizes(loop.mp3)),
      // The burst is published in one chunk; later ticks one chunk each.
      broadcast_(std::make_shared<Broadcast>(chunks_for(kRingMs) + 1, chunks_for(kBurstMs))) {}

void RadioPlayer::start() {
  if (frames_.empty()) return;
  start_ = std::chrono::steady_clock::now();
  // The burst goes out as chunks of a tick each, so that a listener joining now gets all of it.
  size_t burst_chunks = chunks_for(kBurstMs);
  uint64_t burst_bytes = radio_bytes_due(0, loop_.kbps, kBurstMs);
  for (size_t i = 1; i <= burst_chunks; ++i) publish_until(burst_bytes * i / burst_chunks);
  schedule();
}

void RadioPlayer::tick() {
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  publish_until(radio_bytes_due(static_cast<uint64_t>(elapsed.count()), loop_.kbps, kBurstMs));
  schedule();
}

void RadioPlayer::publish_until(uint64_t due) {
  std::string data;
  while (sent_ + data.size() < due) {
    data.append(loop_.mp3, offset_, frames_[frame_]);
    offset_ += frames_[frame_];
    if (++frame_ == frames_.size()) frame_ = offset_ = 0;
  }
  if (data.empty()) return;
  sent_ += data.size();
  broadcast_->publish(http_chunk(data));
}

void RadioPlayer::schedule() {
  timer_.expires_after(std::chrono::milliseconds(kTickMs));
  timer_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
    if (!ec) self->tick();
  });
}

}  // namespace jr::server

// jr-radio-source's metrics for Prometheus: whether it is on air, connections made and lost,
// bytes sent, programme items played and the mount's listeners as Icecast counts them; served at /metrics on a small
// loopback port.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace jr::server {

class SourceMetrics {
 public:
  SourceMetrics();
  ~SourceMetrics();
  SourceMetrics(const SourceMetrics&) = delete;
  SourceMetrics& operator=(const SourceMetrics&) = delete;

  void on_air(bool yes);
  void connect_failed();
  void send_failed();
  void sent(size_t bytes);
  void item_played();
  // Listeners of the mount as Icecast counts them; negative: unknown (the series is dropped).
  void listeners(long count);
  std::string scrape();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace jr::server

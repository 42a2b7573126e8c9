// The joke server's metrics for Prometheus (prometheus-cpp's registry and text format): requests
// by command and status, latency histograms, database errors and reconnects, list-cache
// rebuilds, and gauges read at scrape time (connections, radio listeners, held uploads,
// report-hidden jokes). Thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace prometheus {
class Registry;
template <typename T>
class Family;
class Counter;
class Gauge;
class Histogram;
}  // namespace prometheus

namespace jr::server {

// What the server reads for the gauges just before a scrape.
struct ServerGauges {
  double connections = 0, radio_listeners = 0, uploads_held = 0, jokes_hidden = 0, held_bytes = 0;
  double cache_rebuilds = 0;  // a running total kept by the protocol
  double database_up = 1;     // 0 when the last look at the database failed
};

class ServerMetrics {
 public:
  ServerMetrics();
  ~ServerMetrics();
  ServerMetrics(const ServerMetrics&) = delete;
  ServerMetrics& operator=(const ServerMetrics&) = delete;

  void request(const std::string& command, int status, double seconds);
  void database_error();
  void database_reconnect(double count = 1);
  void report_counted();
  // The text format of every metric, the gauges set from g.
  std::string scrape(const ServerGauges& g);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace jr::server

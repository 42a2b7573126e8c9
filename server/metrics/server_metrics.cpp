// The joke server's metrics (see server_metrics.h) on prometheus-cpp's core library.
#include "server/metrics/server_metrics.h"

#include <prometheus/counter.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

#include <mutex>
#include <unordered_map>

namespace jr::server {

// Holds the metric registry and direct references to what is registered in it, so that counting a
// request needs no search through the registry. Request threads update counters and histograms as
// replies go out, while gauges are refreshed only when a scrape passes in new readings. Two locks
// divide the work: one guards the table of request series, the other keeps a scrape's updates and
// its output together. The registry must stay the first member, because the initialisers after it
// register into it.
struct ServerMetrics::Impl {
  prometheus::Registry registry;
  prometheus::Family<prometheus::Counter>& requests =
      prometheus::BuildCounter()
          .Name("joke_server_requests_total")
          .Help("Requests answered, by command (or kind of address) and HTTP status")
          .Register(registry);
  // The family carries no status label: replies of one command share a histogram whatever their
  // status, which keeps the number of bucket series down.
  prometheus::Family<prometheus::Histogram>& latency =
      prometheus::BuildHistogram()
          .Name("joke_server_request_duration_seconds")
          .Help("Time from a request's last byte to its reply, by command")
          .Register(registry);
  prometheus::Counter& db_errors = prometheus::BuildCounter()
                                       .Name("joke_server_database_errors_total")
                                       .Help("Requests that failed in the database")
                                       .Register(registry)
                                       .Add({});
  prometheus::Counter& db_reconnects = prometheus::BuildCounter()
                                           .Name("joke_server_database_reconnects_total")
                                           .Help("Connections to the database opened again after one was lost")
                                           .Register(registry)
                                           .Add({});
  prometheus::Counter& reports = prometheus::BuildCounter()
                                     .Name("joke_server_reports_total")
                                     .Help("Reports of jokes received (click_report)")
                                     .Register(registry)
                                     .Add({});
  prometheus::Gauge& connections = gauge("joke_server_connections_open", "HTTP and HTTPS connections open now");
  prometheus::Gauge& listeners = gauge("joke_server_radio_listeners", "Listeners of this server's live radio now");
  prometheus::Gauge& held = gauge("joke_server_uploads_held", "Uploads waiting for a moderator");
  prometheus::Gauge& hidden = gauge("joke_server_jokes_hidden", "Jokes hidden by reports, waiting for a moderator");
  prometheus::Gauge& held_bytes = gauge("joke_server_held_bytes", "Bytes of held audio (uploads and hidden jokes)");
  prometheus::Counter& rebuilds = prometheus::BuildCounter()
                                      .Name("joke_server_cache_rebuilds_total")
                                      .Help("Joke lists formatted again because their edition changed")
                                      .Register(registry)
                                      .Add({});
  // The running total at the last scrape that raised it, guarded by scrape_mutex.
  double rebuilds_seen = 0;
  prometheus::Gauge& db_up = gauge("joke_server_database_up", "1 when the database answered the last scrape");
  std::mutex scrape_mutex;
  // A request's series, found once per command and status (a few dozen in all): the registry's
  // own lookup builds and hashes the label set every time.
  struct Series {
    prometheus::Counter* count;
    prometheus::Histogram* latency;
  };
  std::mutex series_mutex;
  // Command, then status. Entries are not erased, and an unordered_map keeps its elements in place
  // when it grows, so a reference to a Series stays valid after the lock is released.
  std::unordered_map<std::string, std::unordered_map<int, Series>> series;

  // Finds the series for a command and status, or registers it on first use. Each new command
  // string adds lasting series, so callers must pass names from a bounded set, such as those of
  // request_command.
  Series& series_of(const std::string& command, int status) {
    std::lock_guard lock(series_mutex);
    auto& by_status = series[command];
    auto it = by_status.find(status);
    if (it != by_status.end()) return it->second;
    static const prometheus::Histogram::BucketBoundaries kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                                     0.1,   0.25,   0.5,   1,    2.5,   5};
    // For a second status of the same command, Add returns the histogram that already exists; only
    // the counter is new.
    Series made{&requests.Add({{"command", command}, {"status", std::to_string(status)}}),
                &latency.Add({{"command", command}}, kBuckets)};
    return by_status.emplace(status, made).first->second;
  }

  prometheus::Gauge& gauge(const char* name, const char* help) {
    return prometheus::BuildGauge().Name(name).Help(help).Register(registry).Add({});
  }
};

ServerMetrics::ServerMetrics() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr can destroy Impl only where the type is complete.
ServerMetrics::~ServerMetrics() = default;

void ServerMetrics::request(const std::string& command, int status, double seconds) {
  // The lock covers only the lookup; the increment and the observation are thread-safe in
  // prometheus-cpp itself.
  const Impl::Series& s = impl_->series_of(command, status);
  s.count->Increment();
  s.latency->Observe(seconds);
}

void ServerMetrics::database_error() {
  impl_->db_errors.Increment();
}
void ServerMetrics::database_reconnect(double count) {
  impl_->db_reconnects.Increment(count);
}
void ServerMetrics::report_counted() {
  impl_->reports.Increment();
}

std::string ServerMetrics::scrape(const ServerGauges& g) {
  // Without this lock two scrapes at once could add the same rebuilds twice, or one could output
  // the other's gauges.
  std::lock_guard lock(impl_->scrape_mutex);
  impl_->connections.Set(g.connections);
  impl_->listeners.Set(g.radio_listeners);
  impl_->held.Set(g.uploads_held);
  impl_->hidden.Set(g.jokes_hidden);
  impl_->held_bytes.Set(g.held_bytes);
  // A Prometheus counter can only be incremented, so the total is turned into a difference: 7 seen
  // and 10 now adds 3. A total that has not grown adds nothing.
  if (g.cache_rebuilds > impl_->rebuilds_seen) {
    impl_->rebuilds.Increment(g.cache_rebuilds - impl_->rebuilds_seen);
    impl_->rebuilds_seen = g.cache_rebuilds;
  }
  impl_->db_up.Set(g.database_up);
  // Collect comes after the setters so that the text carries the values just passed in.
  return prometheus::TextSerializer().Serialize(impl_->registry.Collect());
}

}  // namespace jr::server

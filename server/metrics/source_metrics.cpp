// jr-radio-source's metrics (see source_metrics.h) on prometheus-cpp's core library.
#include "server/metrics/source_metrics.h"

#include <prometheus/counter.h>
#include <prometheus/gauge.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

#include <mutex>

namespace jr::server {

namespace {
// Counts what the radio source does and reports it as Prometheus text. The sending side calls the
// small update methods as events happen, and a scrape collects whatever the registry then holds.
// Only the listener gauge comes and goes: it exists while a count is known, and the mutex keeps a
// scrape from running while it is added or removed. The other metrics exist from construction, so
// they show 0 before the first event.
prometheus::Counter& counter(prometheus::Registry& r, const char* name, const char* help) {
  return prometheus::BuildCounter().Name(name).Help(help).Register(r).Add({});
}
}  // namespace

struct SourceMetrics::Impl {
  // Declared first because the initialisers below register into it.
  prometheus::Registry registry;
  prometheus::Gauge& on_air = prometheus::BuildGauge()
                                  .Name("jr_radio_source_on_air")
                                  .Help("1 while the source is connected to Icecast and sending")
                                  .Register(registry)
                                  .Add({});
  prometheus::Counter& connect_failures =
      counter(registry, "jr_radio_source_connect_failures_total", "Connections to Icecast that failed");
  prometheus::Counter& send_failures =
      counter(registry, "jr_radio_source_send_failures_total", "Connections lost while sending");
  prometheus::Counter& bytes = counter(registry, "jr_radio_source_sent_bytes_total", "Bytes of MP3 sent");
  prometheus::Counter& items = counter(registry, "jr_radio_source_items_played_total", "Programme items sent whole");
  prometheus::Family<prometheus::Gauge>& listener_family =
      prometheus::BuildGauge()
          .Name("jr_radio_source_listeners")
          .Help("Listeners of the mount, from Icecast's status page (absent when it cannot be read)")
          .Register(registry);
  // Null while the count is unknown, which is also the starting state; otherwise it points to a
  // gauge owned by listener_family.
  prometheus::Gauge* listeners = nullptr;
  std::mutex mutex;
};

SourceMetrics::SourceMetrics() : impl_(std::make_unique<Impl>()) {}
SourceMetrics::~SourceMetrics() = default;

void SourceMetrics::on_air(bool yes) {
  impl_->on_air.Set(yes ? 1 : 0);
}
void SourceMetrics::connect_failed() {
  impl_->connect_failures.Increment();
}
void SourceMetrics::send_failed() {
  impl_->send_failures.Increment();
}
void SourceMetrics::sent(size_t bytes) {
  impl_->bytes.Increment(static_cast<double>(bytes));
}
void SourceMetrics::item_played() {
  impl_->items.Increment();
}
void SourceMetrics::listeners(long count) {
  std::lock_guard lock(impl_->mutex);
  if (count < 0) {
    // Remove destroys the gauge, so the pointer has to be cleared with it. After -1 the series is
    // absent; a later 12 creates it again, and 0 is reported as a real count.
    if (impl_->listeners) impl_->listener_family.Remove(impl_->listeners);
    impl_->listeners = nullptr;
    return;
  }
  if (!impl_->listeners) impl_->listeners = &impl_->listener_family.Add({});
  impl_->listeners->Set(static_cast<double>(count));
}

std::string SourceMetrics::scrape() {
  std::lock_guard lock(impl_->mutex);
  return prometheus::TextSerializer().Serialize(impl_->registry.Collect());
}

}  // namespace jr::server

// The desktop HTTP client: libcurl's multi interface, driven from the main loop by perform(),
// so that every completion, progress and failure handler runs on the app thread.
#pragma once

#include <curl/curl.h>

#include <map>
#include <memory>
#include <string>

#include "platform/devices/http_client.h"

namespace jr::platform::desktop {

class DesktopHttpClient : public HttpClient {
 public:
  // ca_file: the CA bundle that TLS trusts (empty = the system's).
  explicit DesktopHttpClient(std::string ca_file = {});
  ~DesktopHttpClient() override;
  DesktopHttpClient(const DesktopHttpClient&) = delete;
  DesktopHttpClient& operator=(const DesktopHttpClient&) = delete;

  RequestId send(HttpRequest request, HttpHandlers handlers) override;
  void cancel(RequestId id) override;

  // Moves every transfer along without blocking and delivers the events that are due.
  // Call once per main-loop turn.
  void perform();
  // Waits up to timeout_ms for network activity (returns early when a transfer has news).
  void wait(int timeout_ms);
  size_t in_flight() const { return transfers_.size(); }

 private:
  struct Transfer;
  static size_t on_write(char* data, size_t size, size_t n, void* user);
  static int on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                         curl_off_t ulnow);
  void finish(RequestId id, CURLcode code);

  CURLM* multi_ = nullptr;
  std::string ca_file_;
  RequestId next_id_ = 1;
  std::map<RequestId, std::unique_ptr<Transfer>> transfers_;
};

// Wall-clock milliseconds of a steady clock (the idle time-outs measure real time).
double steady_ms();

}  // namespace jr::platform::desktop

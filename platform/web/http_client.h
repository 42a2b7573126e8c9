// The HTTP client in the browser: GET with download progress, form and binary POSTs that never
// follow a redirect, our own idle time-out, the transport rule, failures as on the desktop.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/devices/http_client.h"

namespace jr::platform::web {

class WebHttpClient : public HttpClient {
 public:
  WebHttpClient();
  ~WebHttpClient() override;
  WebHttpClient(const WebHttpClient&) = delete;
  WebHttpClient& operator=(const WebHttpClient&) = delete;

  RequestId send(HttpRequest request, HttpHandlers handlers) override;
  void cancel(RequestId id) override;
  size_t in_flight() const { return handlers_.size(); }

  // From the page's script (the exported jr_web_http_* functions).
  void on_progress(RequestId id, double loaded, double total);
  void on_done(RequestId id, int status, const uint8_t* body, size_t size, const char* error);

 private:
  static std::string page_origin();

  std::string page_origin_;  // where the app was served from: plain HTTP may go there
  std::map<RequestId, HttpHandlers> handlers_;
  RequestId next_ = 1;
};

}  // namespace jr::platform::web

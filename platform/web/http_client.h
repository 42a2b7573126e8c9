// The HTTP client in the browser: XMLHttpRequest (form POST, GET, binary POST) with download
// progress, our own idle time-out, and failures mapped to the same events as the desktop's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/http_client.h"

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
  std::map<RequestId, HttpHandlers> handlers_;
  RequestId next_ = 1;
};

}  // namespace jr::platform::web

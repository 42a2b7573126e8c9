// The HTTP client interface: form POST, GET, binary POST and picture loads, with completion,
// progress and failure events delivered on the app's thread. Implemented by the simulator
// (requests queued for a test to answer), the desktop (libcurl multi) and the web (XHR, fetch).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jr::platform {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded: name=value pairs joined by "&", UTF-8 bytes
// percent-encoded except A-Z a-z 0-9 - _ . *, and space as "+".
std::string form_encode(const FormFields& fields);
// Query parts: every byte but the RFC 3986 unreserved A-Z a-z 0-9 - _ . ~ as %XX (space %20).
std::string url_encode_component(std::string_view text);

enum class HttpMethod { Get, PostForm, PostBinary };

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  FormFields form;             // PostForm: sent as form_encode(form)
  std::vector<uint8_t> body;   // PostBinary
  std::string content_type;    // PostBinary
  double idle_timeout_ms = 0;  // fail when nothing arrives for this long; 0 = transport's
  bool is_picture = false;     // a picture load (the desktop decodes it for the renderer)
  // Extra request headers ("Authorization", ...): credentials go here, never into the url.
  std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpResponse {
  int status = 0;
  std::vector<uint8_t> body;
  std::string text() const { return std::string(body.begin(), body.end()); }
};

struct HttpHandlers {
  // The response is the handler's own: it may move the body out rather than copy it.
  std::function<void(HttpResponse&)> on_complete;
  std::function<void(uint64_t loaded, uint64_t total)> on_progress;  // total 0 when unknown
  std::function<void(const std::string& error)> on_failure;  // transport error or status >= 400
};

using RequestId = uint64_t;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts the request and returns at once. Exactly one of on_complete / on_failure follows,
  // later, on the app's thread (never from inside send), unless the request is cancelled.
  virtual RequestId send(HttpRequest request, HttpHandlers handlers) = 0;
  // No handler of the request runs after this; cancelling a finished request does nothing.
  virtual void cancel(RequestId id) = 0;
};

}  // namespace jr::platform

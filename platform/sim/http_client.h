// The simulated HTTP client: every request waits in a queue until the test answers it with
// reply(), fail() or progress(); nothing completes by itself and nothing runs inside send().
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/devices/http_client.h"

namespace jr::sim {

using jr::platform::HttpMethod;
using jr::platform::RequestId;

enum class RequestState { Pending, Completed, Failed, Cancelled };

// One request as the app sent it, with what became of it.
struct SentRequest {
  RequestId id = 0;
  HttpMethod method = HttpMethod::Get;
  std::string url;
  jr::platform::FormFields form;  // PostForm
  std::string body;               // the bytes on the wire: form_encode(form) or the binary body
  std::string content_type;       // "application/x-www-form-urlencoded" for forms
  double idle_timeout_ms = 0;
  bool is_picture = false;
  double sent_at_ms = 0;
  RequestState state = RequestState::Pending;

  // First form field of that name; "" when absent (has_field tells the two apart).
  std::string field(const std::string& name) const;
  bool has_field(const std::string& name) const;
  bool pending() const { return state == RequestState::Pending; }
};

class SimHttpClient : public jr::platform::HttpClient {
 public:
  // clock: read for sent_at_ms (may be empty: 0).
  explicit SimHttpClient(std::function<double()> clock = {}) : clock_(std::move(clock)) {}

  RequestId send(jr::platform::HttpRequest request, jr::platform::HttpHandlers handlers) override;
  void cancel(RequestId id) override;

  // Inspection. References stay valid for the client's life.
  std::vector<const SentRequest*> pending() const;  // oldest first
  const SentRequest& last() const;                  // the newest request; throws when none
  const std::deque<SentRequest>& sent() const { return log_; }  // every request, oldest first
  const SentRequest& request(RequestId id) const;               // throws for an unknown id
  // The newest request in the whole log that matches, or nullptr.
  const SentRequest* find(const std::function<bool(const SentRequest&)>& pred) const;
  // The oldest pending request that matches, or nullptr.
  const SentRequest* find_pending(const std::function<bool(const SentRequest&)>& pred) const;
  // The oldest pending request whose url contains `part`; throws when none (a test fault).
  const SentRequest& pending_to(const std::string& part) const;

  // Answers. Each runs the request's handler now and throws std::logic_error when the request
  // is not pending. A status of 400 or more is delivered as on_failure("HTTP <status>").
  void reply(RequestId id, const std::string& text, int status = 200);
  void reply(RequestId id, const std::vector<uint8_t>& bytes, int status = 200);
  void fail(RequestId id, const std::string& error);
  void progress(RequestId id, uint64_t loaded, uint64_t total);  // stays pending

 private:
  SentRequest& pending_entry(RequestId id);
  std::function<double()> clock_;
  std::deque<SentRequest> log_;
  std::map<RequestId, jr::platform::HttpHandlers> handlers_;
  RequestId next_id_ = 1;
};

}  // namespace jr::sim

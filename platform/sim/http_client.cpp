// The simulated HTTP client: a log of requests that the test answers one by one.
#include "platform/sim/http_client.h"

#include <algorithm>
#include <stdexcept>

namespace jr::sim {

using jr::platform::HttpHandlers;
using jr::platform::HttpRequest;
using jr::platform::HttpResponse;

// Logs each request and keeps its handlers apart, in a map by id, until the test answers or the
// app cancels. A request is pending exactly while its handlers are in that map; reply, fail and
// cancel remove them and set the final state, while progress leaves both alone. The log is never
// trimmed, which lets ids serve as positions in it and keeps references to entries valid.
std::string SentRequest::field(const std::string& name) const {
  for (const auto& [k, v] : form) {
    if (k == name) return v;
  }
  return "";
}

bool SentRequest::has_field(const std::string& name) const {
  return std::any_of(form.begin(), form.end(), [&](const auto& kv) { return kv.first == name; });
}

RequestId SimHttpClient::send(HttpRequest request, HttpHandlers handlers) {
  SentRequest r;
  // Ids start at 1 and rise by one with each logged request, so id 3 is log_[2]; request() and
  // pending_entry() depend on this.
  r.id = next_id_++;
  r.method = request.method;
  r.url = std::move(request.url);
  r.idle_timeout_ms = request.idle_timeout_ms;
  r.is_picture = request.is_picture;
  r.sent_at_ms = clock_ ? clock_() : 0;
  if (request.method == HttpMethod::PostForm) {
    // The form is encoded before it is moved into the record; the other order would encode an
    // emptied form.
    r.body = jr::platform::form_encode(request.form);
    r.content_type = "application/x-www-form-urlencoded";
    r.form = std::move(request.form);
  } else if (request.method == HttpMethod::PostBinary) {
    r.body.assign(request.body.begin(), request.body.end());
    r.content_type = std::move(request.content_type);
  }
  log_.push_back(std::move(r));
  handlers_.emplace(log_.back().id, std::move(handlers));
  return log_.back().id;
}

void SimHttpClient::cancel(RequestId id) {
  auto it = handlers_.find(id);
  // Cancelling an unknown, answered or already cancelled request does nothing, so a final state is
  // never overwritten. No handler is called for a cancel.
  if (it == handlers_.end()) return;
  handlers_.erase(it);
  pending_entry(id).state = RequestState::Cancelled;
}

std::vector<const SentRequest*> SimHttpClient::pending() const {
  std::vector<const SentRequest*> out;
  for (const auto& r : log_) {
    if (r.pending()) out.push_back(&r);
  }
  return out;
}

const SentRequest& SimHttpClient::last() const {
  if (log_.empty()) throw std::logic_error("sim http: no request was sent");
  return log_.back();
}

const SentRequest& SimHttpClient::request(RequestId id) const {
  if (id == 0 || id > log_.size()) throw std::logic_error("sim http: unknown request");
  return log_[id - 1];  // ids count the log from 1
}

const SentRequest* SimHttpClient::find(const std::function<bool(const SentRequest&)>& pred) const {
  // Searches from the newest entry back, whatever its state; find_pending() goes from the oldest
  // on, so the two can return different requests for one predicate.
  for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
    if (pred(*it)) return &*it;
  }
  return nullptr;
}

const SentRequest* SimHttpClient::find_pending(
    const std::function<bool(const SentRequest&)>& pred) const {
  for (const auto& r : log_) {
    if (r.pending() && pred(r)) return &r;
  }
  return nullptr;
}

const SentRequest& SimHttpClient::pending_to(const std::string& part) const {
  const SentRequest* r =
      find_pending([&](const SentRequest& s) { return s.url.find(part) != std::string::npos; });
  // The message names the wanted part, so a failing test shows which request it expected.
  if (r == nullptr) throw std::logic_error("sim http: no pending request to " + part);
  return *r;
}

SentRequest& SimHttpClient::pending_entry(RequestId id) {
  if (id == 0 || id > log_.size()) throw std::logic_error("sim http: unknown request");
  return log_[id - 1];
}

void SimHttpClient::reply(RequestId id, const std::string& text, int status) {
  reply(id, std::vector<uint8_t>(text.begin(), text.end()), status);
}

void SimHttpClient::reply(RequestId id, const std::vector<uint8_t>& bytes, int status) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) throw std::logic_error("sim http: request is not pending");
  // The handlers are taken out before any of them runs, so the request counts as answered: a
  // handler that cancels it has no effect, and a second reply throws.
  HttpHandlers h = std::move(it->second);
  handlers_.erase(it);
  SentRequest& r = pending_entry(id);
  // The status decides the path: 399 still completes with its body, while 404 fails with "HTTP
  // 404" and the bytes are dropped.
  if (status >= 400) {
    r.state = RequestState::Failed;
    if (h.on_failure) h.on_failure("HTTP " + std::to_string(status));
    return;
  }
  // The state is set before the handler runs, so code called from it no longer finds this request
  // among the pending ones.
  r.state = RequestState::Completed;
  HttpResponse resp;
  resp.status = status;
  resp.body = bytes;
  if (h.on_complete) h.on_complete(resp);
}

void SimHttpClient::fail(RequestId id, const std::string& error) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) throw std::logic_error("sim http: request is not pending");
  HttpHandlers h = std::move(it->second);
  handlers_.erase(it);
  // Unlike a reply with an error status, the text reaches on_failure exactly as given.
  pending_entry(id).state = RequestState::Failed;
  if (h.on_failure) h.on_failure(error);
}

void SimHttpClient::progress(RequestId id, uint64_t loaded, uint64_t total) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) throw std::logic_error("sim http: request is not pending");
  // Copy: the handler may cancel the request (and so drop its handlers) while it runs.
  auto on_progress = it->second.on_progress;
  if (on_progress) on_progress(loaded, total);
}

}  // namespace jr::sim

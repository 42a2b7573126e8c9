// The desktop HTTP client: one curl multi handle; transfers move on perform() from the main
// loop, and their events are delivered after curl returns so handlers may send or cancel freely.
#include "platform/desktop/http_client.h"

#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/transport_rules.h"

namespace jr::platform::desktop {

double steady_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

namespace {
// A transfer with no idle time-out of its own still gives up after this long without a byte,
// and a connection attempt after kConnectTimeoutS.
constexpr long kDefaultStallS = 60;
constexpr long kConnectTimeoutS = 20;
// A body announced as larger than this is still read, only not reserved up front.
constexpr curl_off_t kMaxReserve = curl_off_t{64} << 20;

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlGlobal() { curl_global_cleanup(); }
};
}  // namespace

struct DesktopHttpClient::Transfer {
  RequestId id = 0;
  CURL* easy = nullptr;
  HttpRequest request;
  HttpHandlers handlers;
  std::string post_body;  // the form text (kept alive for curl)
  curl_slist* headers = nullptr;
  std::vector<uint8_t> received;
  double last_activity_ms = 0;
  uint64_t progress_loaded = 0, progress_total = 0;
  bool progress_changed = false;
  uint64_t seen_down = 0, seen_up = 0;
  bool refused = false;  // never started: the address breaks the transport rule
};

DesktopHttpClient::DesktopHttpClient(std::string ca_file) : ca_file_(std::move(ca_file)) {
  static CurlGlobal global;
  multi_ = curl_multi_init();
}

DesktopHttpClient::~DesktopHttpClient() {
  for (auto& [id, t] : transfers_) {
    curl_multi_remove_handle(multi_, t->easy);
    curl_easy_cleanup(t->easy);
    curl_slist_free_all(t->headers);
  }
  transfers_.clear();
  curl_multi_cleanup(multi_);
}

size_t DesktopHttpClient::on_write(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  if (t->received.empty()) {
    // The whole body in one block where its length is announced (a joke is megabytes: growing
    // by doubling would hold twice that for a moment).
    curl_off_t length = -1;
    if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length > 0 && length <= kMaxReserve)
      t->received.reserve(static_cast<size_t>(length));
  }
  t->received.insert(t->received.end(), data, data + size * n);
  t->last_activity_ms = steady_ms();
  return size * n;
}

int DesktopHttpClient::on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow,
                                   curl_off_t ultotal, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(user);
  if (static_cast<uint64_t>(dlnow) != t->seen_down || static_cast<uint64_t>(ulnow) != t->seen_up) {
    t->seen_down = static_cast<uint64_t>(dlnow);
    t->seen_up = static_cast<uint64_t>(ulnow);
    t->last_activity_ms = steady_ms();
  }
  // An upload reports the bytes sent until the body is out, then the reply's bytes.
  bool uploading = t->request.method == HttpMethod::PostBinary && ultotal > 0 && ulnow < ultotal;
  uint64_t loaded = static_cast<uint64_t>(uploading ? ulnow : dlnow);
  uint64_t total = static_cast<uint64_t>(uploading ? ultotal : dltotal);
  if (loaded != t->progress_loaded || total != t->progress_total) {
    t->progress_loaded = loaded;
    t->progress_total = total;
    t->progress_changed = loaded > 0;
  }
  return 0;
}

RequestId DesktopHttpClient::send(HttpRequest request, HttpHandlers handlers) {
  auto t = std::make_unique<Transfer>();
  t->id = next_id_++;
  t->request = std::move(request);
  t->handlers = std::move(handlers);
  t->last_activity_ms = steady_ms();
  CURL* e = curl_easy_init();
  t->easy = e;
  // Plain HTTP goes to loopback only; the refusal arrives like any failure, from perform().
  t->refused = !transport_allowed(t->request.url);
  curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Only downloads follow redirects, and an https download stays on https. A POST (the request
  // channel, the secure request, an upload) never goes anywhere but its own address.
  if (t->request.method == HttpMethod::Get) {
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    bool secure = std::string_view(t->request.url).substr(0, 8) == "https://";
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  } else {
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  }
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kDefaultStallS);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &DesktopHttpClient::on_write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &DesktopHttpClient::on_progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(t->id)));
  if (!ca_file_.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, ca_file_.c_str());
  // Asks for gzip (the joke list shrinks to a fifth) and hands on the decoded text.
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip");
  // Expect: 100-continue would stall small uploads on servers that never answer it.
  t->headers = curl_slist_append(t->headers, "Expect:");
  switch (t->request.method) {
    case HttpMethod::Get:
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      break;
    case HttpMethod::PostForm:
      t->post_body = form_encode(t->request.form);
      t->headers = curl_slist_append(t->headers, "Content-Type: application/x-www-form-urlencoded");
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->post_body.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(t->post_body.size()));
      break;
    case HttpMethod::PostBinary: {
      // A connection of its own, closed after: curl re-sends a request whose reused connection
      // died before the reply, and an upload sent twice would publish twice.
      curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
      curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
      std::string ct = "Content-Type: " + (t->request.content_type.empty()
                                               ? std::string("application/octet-stream")
                                               : t->request.content_type);
      t->headers = curl_slist_append(t->headers, ct.c_str());
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      // POSTFIELDS with an explicit size sends the bytes as they are, NULs included.
      curl_easy_setopt(
          e, CURLOPT_POSTFIELDS,
          t->request.body.empty() ? "" : reinterpret_cast<const char*>(t->request.body.data()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(t->request.body.size()));
      break;
    }
  }
  for (const auto& [name, value] : t->request.headers)
    t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  RequestId id = t->id;
  if (!t->refused) curl_multi_add_handle(multi_, e);
  transfers_.emplace(id, std::move(t));
  return id;
}

void DesktopHttpClient::cancel(RequestId id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(multi_, it->second->easy);
  curl_easy_cleanup(it->second->easy);
  curl_slist_free_all(it->second->headers);
  transfers_.erase(it);
}

void DesktopHttpClient::finish(RequestId id, CURLcode code) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  std::unique_ptr<Transfer> t = std::move(it->second);
  transfers_.erase(it);
  if (t->refused) {
    curl_easy_cleanup(t->easy);
    curl_slist_free_all(t->headers);
    if (t->handlers.on_failure)
      t->handlers.on_failure("plain HTTP is allowed to loopback only: " + url_host(t->request.url));
    return;
  }
  long status = 0;
  curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(multi_, t->easy);
  curl_easy_cleanup(t->easy);
  curl_slist_free_all(t->headers);
  if (code != CURLE_OK) {
    if (t->handlers.on_failure) t->handlers.on_failure(curl_easy_strerror(code));
    return;
  }
  // A POST that is answered with a redirect was not served: it is not followed, so it failed.
  if (status >= 400 || (status >= 300 && t->request.method != HttpMethod::Get)) {
    if (t->handlers.on_failure) t->handlers.on_failure("HTTP status " + std::to_string(status));
    return;
  }
  HttpResponse r;
  r.status = static_cast<int>(status);
  r.body = std::move(t->received);
  if (t->handlers.on_complete) t->handlers.on_complete(r);
}

void DesktopHttpClient::perform() {
  int running = 0;
  curl_multi_perform(multi_, &running);

  std::vector<std::pair<RequestId, CURLcode>> done;
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    void* priv = nullptr;
    curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &priv);
    done.emplace_back(static_cast<RequestId>(reinterpret_cast<uintptr_t>(priv)), m->data.result);
  }

  // Progress and idle time-outs, then completions; a handler may cancel any other request,
  // so each step looks the transfer up again.
  double now = steady_ms();
  std::vector<RequestId> ids;
  for (auto& [id, t] : transfers_) ids.push_back(id);
  for (RequestId id : ids) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) continue;
    Transfer& t = *it->second;
    if (t.refused) {
      done.emplace_back(id, CURLE_UNSUPPORTED_PROTOCOL);
      continue;
    }
    if (t.progress_changed && t.handlers.on_progress) {
      t.progress_changed = false;
      auto fn = t.handlers.on_progress;  // a copy: the handler may cancel its own request
      fn(t.progress_loaded, t.progress_total);
      it = transfers_.find(id);
      if (it == transfers_.end()) continue;
    }
    Transfer& t2 = *it->second;
    bool finished = false;
    for (auto& d : done) finished |= d.first == id;
    if (!finished && t2.request.idle_timeout_ms > 0 &&
        now - t2.last_activity_ms > t2.request.idle_timeout_ms) {
      done.emplace_back(id, CURLE_OPERATION_TIMEDOUT);
    }
  }
  for (auto& [id, code] : done) finish(id, code);
}

void DesktopHttpClient::wait(int timeout_ms) {
  if (transfers_.empty() || timeout_ms <= 0) return;
  for (const auto& [id, t] : transfers_)
    if (t->refused) return;  // its failure is due at once
  int n = 0;
  curl_multi_poll(multi_, nullptr, 0, timeout_ms, &n);
}

}  // namespace jr::platform::desktop

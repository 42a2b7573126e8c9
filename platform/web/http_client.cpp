// XMLHttpRequest under the HttpClient interface (see http_client.h). XHR rather than fetch: it
// reports progress without reading the body in pieces. Its events arrive on the page's one
// thread, after send() has returned, and are handed to the handlers from there.
#include "platform/web/http_client.h"

#include <emscripten.h>

#include <string>

namespace jr::platform::web {
namespace {

WebHttpClient* g_client = nullptr;

// method: 0 GET, 1 form POST, 2 binary POST.
EM_JS(void, jr_xhr_send,
      (double id, int method, const char* url, const uint8_t* body, int body_size,
       const char* content_type, double idle_ms),
      {
        var x = new XMLHttpRequest();
        var jr = Module.jrHttp || (Module.jrHttp = {});
        var done = false;
        var timer = 0;
        function finish(status, bytes, error) {
          if (done) return;
          done = true;
          if (timer) clearTimeout(timer);
          delete jr[id];
          var n = bytes ? bytes.length : 0;
          var p = n ? _malloc(n) : 0;
          if (n) HEAPU8.set(bytes, p);
          var e = error ? allocateUTF8(error) : 0;
          _jr_web_http_done(id, status, p, n, e);
          if (p) _free(p);
          if (e) _free(e);
        }
        function idle() {
          if (timer) clearTimeout(timer);
          if (idle_ms > 0)
            timer = setTimeout(
                function() {
                  x.abort();
                  finish(0, null, "Timeout was reached");
                },
                idle_ms);
        }
        x.open(method == 0 ? "GET" : "POST", UTF8ToString(url));
        x.responseType = "arraybuffer";
        x.onprogress = function(ev) {
          idle();
          if (!done) _jr_web_http_progress(id, ev.loaded, ev.lengthComputable ? ev.total : 0);
        };
        if (x.upload) x.upload.onprogress = idle;
        x.onload = function() {
          finish(x.status, new Uint8Array(x.response || new ArrayBuffer(0)), null);
        };
        x.onerror = function() {
          finish(0, null, "Could not connect to server");
        };
        x.ontimeout = function() {
          finish(0, null, "Timeout was reached");
        };
        jr[id] = function() {
          done = true;
          if (timer) clearTimeout(timer);
          delete jr[id];
          x.abort();
        };
        idle();
        if (method == 0) {
          x.send();
        } else {
          x.setRequestHeader("Content-Type", UTF8ToString(content_type));
          x.send(HEAPU8.slice(body, body + body_size));
        }
      });

EM_JS(void, jr_xhr_abort, (double id), {
  var jr = Module.jrHttp;
  if (jr && jr[id]) jr[id]();
});

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void jr_web_http_progress(double id, double loaded, double total) {
  if (g_client) g_client->on_progress(static_cast<RequestId>(id), loaded, total);
}
EMSCRIPTEN_KEEPALIVE void jr_web_http_done(double id, int status, const uint8_t* body, int size,
                                           const char* error) {
  if (g_client)
    g_client->on_done(static_cast<RequestId>(id), status, body, static_cast<size_t>(size), error);
}
}

WebHttpClient::WebHttpClient() {
  g_client = this;
}

WebHttpClient::~WebHttpClient() {
  for (auto& [id, h] : handlers_) jr_xhr_abort(static_cast<double>(id));
  if (g_client == this) g_client = nullptr;
}

RequestId WebHttpClient::send(HttpRequest request, HttpHandlers handlers) {
  RequestId id = next_++;
  handlers_[id] = std::move(handlers);
  std::string body_text;
  const uint8_t* body = nullptr;
  size_t size = 0;
  std::string type;
  int method = 0;
  if (request.method == HttpMethod::PostForm) {
    method = 1;
    body_text = form_encode(request.form);
    body = reinterpret_cast<const uint8_t*>(body_text.data());
    size = body_text.size();
    type = "application/x-www-form-urlencoded";
  } else if (request.method == HttpMethod::PostBinary) {
    method = 2;
    body = request.body.data();
    size = request.body.size();
    type = request.content_type.empty() ? "application/octet-stream" : request.content_type;
  }
  jr_xhr_send(static_cast<double>(id), method, request.url.c_str(), body, static_cast<int>(size),
              type.c_str(), request.idle_timeout_ms);
  return id;
}

void WebHttpClient::cancel(RequestId id) {
  if (handlers_.erase(id)) jr_xhr_abort(static_cast<double>(id));
}

void WebHttpClient::on_progress(RequestId id, double loaded, double total) {
  auto it = handlers_.find(id);
  if (it == handlers_.end() || !it->second.on_progress) return;
  auto fn = it->second.on_progress;  // a copy: the handler may cancel its own request
  fn(static_cast<uint64_t>(loaded), static_cast<uint64_t>(total));
}

void WebHttpClient::on_done(RequestId id, int status, const uint8_t* body, size_t size,
                            const char* error) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) return;
  HttpHandlers h = std::move(it->second);
  handlers_.erase(it);
  if (error) {
    if (h.on_failure) h.on_failure(error);
    return;
  }
  if (status >= 400 || status == 0) {
    if (h.on_failure) h.on_failure("HTTP status " + std::to_string(status));
    return;
  }
  HttpResponse r;
  r.status = status;
  r.body.assign(body, body + size);
  if (h.on_complete) h.on_complete(r);
}

}  // namespace jr::platform::web

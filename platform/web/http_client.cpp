// The browser's requests under the HttpClient interface (see http_client.h): a GET by
// XMLHttpRequest (it reports progress without reading the body in pieces), a POST by fetch with
// redirects refused, so it is never re-sent elsewhere. Events arrive after send() has returned.
#include "platform/web/http_client.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/transport_rules.h"
#include "platform/web/frame_loop.h"
#include "platform/web/web_transport.h"

namespace jr::platform::web {
namespace {

// The exported C functions get only a request id from the page's script, so they find the client
// here. The constructor sets it, and it is null again once that client is destroyed.
WebHttpClient* g_client = nullptr;

// method: 0 GET, 1 form POST, 2 binary POST; header_lines: name and value, a line each.
EM_JS(void, jr_xhr_send,
      (double id, int method, const char* url, const uint8_t* body, int body_size,
       const char* content_type, double idle_ms, const char* header_lines),
      {
        var jr = Module.jrHttp || (Module.jrHttp = {});
        var done = false;
        var timer = 0;
        var stop = null;
        var address = UTF8ToString(url);
        function finish(status, bytes, error) {
          // Each request ends once. A time-out, a cancel and a late network event can all come for
          // the same id, and whichever sets done first wins; the rest return here.
          if (done) return;
          done = true;
          if (timer) clearTimeout(timer);
          // The abort entry goes before the call into C++, so a handler that runs inside it finds
          // nothing left to abort under this id.
          delete jr[id];
          var n = bytes ? bytes.length : 0;
          var p = n ? _malloc(n) : 0;
          if (n) HEAPU8.set(bytes, p);
          var e = error ? allocateUTF8(error) : 0;
          // The body and the error text are lent for the length of this call and freed right after
          // it, so the C++ side must copy what it keeps. An empty body arrives as a null pointer
          // with size 0.
          _jr_web_http_done(id, status, p, n, e);
          if (p) _free(p);
          if (e) _free(e);
        }
        function idle() {
          if (timer) clearTimeout(timer);
          // The clock measures silence, not the whole request: it restarts at the send, at each
          // GET progress event and when a POST's answer begins. With 30000 ms, a download that
          // reports progress every 10 s never times out. Zero or less sets no timer.
          if (idle_ms > 0)
            timer = setTimeout(
                function() {
                  // Aborting a fetch rejects its promise later, not within this call, so the
                  // time-out message is reported first and the rejection then finds done set.
                  stop();
                  finish(0, null, "Timeout was reached");
                },
                idle_ms);
        }
        jr[id] = function() {
          // Set before stop(), so the rejection that the abort causes in a fetch is not reported
          // as a connection failure: a cancelled request stays silent.
          done = true;
          if (timer) clearTimeout(timer);
          delete jr[id];
          stop();
        };
        var headers = [];
        var lines = UTF8ToString(header_lines).split("\n");
        for (var i = 0; i + 1 < lines.length; i += 2) headers.push([ lines[i], lines[i + 1] ]);

        if (method != 0) {
          // A POST goes to its own address only: a redirect is not followed, so it failed.
          var abort = new AbortController();
          stop = function() {
            abort.abort();
          };
          headers.push([ "Content-Type", UTF8ToString(content_type) ]);
          // One random key per logical request: when the browser sends it again on a dropped
          // connection, the server answers the repeat with the first answer.
          var rnd = new Uint8Array(16);
          crypto.getRandomValues(rnd);
          var key = "";
          // Adding 256 keeps the leading zero of a small byte: 10 becomes 266, "10a" in hex, and
          // slice(1) leaves "0a". The 16 bytes thus give 32 digits.
          for (var k = 0; k < rnd.length; ++k) key += (rnd[k] + 256).toString(16).slice(1);
          headers.push([ "Idempotency-Key", key ]);
          // slice() copies the body out of the wasm memory, since the caller's buffer is gone once
          // send() returns while the fetch still runs.
          var init = {method : "POST", body : HEAPU8.slice(body, body + body_size)};
          init.headers = headers;
          init.redirect = "manual";
          init.cache = "no-store";
          init.signal = abort.signal;
          var answered = function(r) {
            // With redirect set to "manual", fetch resolves on a redirect with a response of this
            // type and status 0, so it is caught here to give a clear message before the body is
            // read.
            if (r.type == "opaqueredirect") {
              finish(0, null, "the server answered with a redirect, not followed");
              return;
            }
            idle();
            // The inner promise is returned so that a connection lost while the body is read also
            // reaches failed().
            return r.arrayBuffer().then(function(b) { finish(r.status, new Uint8Array(b), null); });
          };
          var failed = function() {
            finish(0, null, "Could not connect to server");
          };
          idle();
          fetch(address, init).then(answered).catch(failed);
          return;
        }

        var x = new XMLHttpRequest();
        stop = function() {
          x.abort();
        };
        x.open("GET", address);
        headers.forEach(function(h) { x.setRequestHeader(h[0], h[1]); });
        x.responseType = "arraybuffer";
        x.onprogress = function(ev) {
          idle();
          // A total of 0 tells the handler that the length is not known.
          if (!done) _jr_web_http_progress(id, ev.loaded, ev.lengthComputable ? ev.total : 0);
        };
        x.onload = function() {
          // The browser calls onload for error statuses too, such as 404; on_done() sorts those
          // out.
          finish(x.status, new Uint8Array(x.response || new ArrayBuffer(0)), null);
        };
        x.onerror = function() {
          finish(0, null, "Could not connect to server");
        };
        x.ontimeout = function() {
          finish(0, null, "Timeout was reached");
        };
        idle();
        x.send();
      });

// An address the transport rule refuses: its failure arrives like any other, after send().
EM_JS(void, jr_xhr_refuse, (double id, const char* why), {
  var msg = UTF8ToString(why);
  var jr = Module.jrHttp || (Module.jrHttp = {});
  var t = setTimeout(
      function() {
        delete jr[id];
        var e = allocateUTF8(msg);
        _jr_web_http_done(id, 0, 0, 0, e);
        _free(e);
      },
      0);
  jr[id] = function() {
    // A cancel before the timer fires drops the refusal, as it would any other request.
    clearTimeout(t);
    delete jr[id];
  };
});

// Returns a malloc'd string, which page_origin() copies and frees.
EM_JS(char*, jr_http_page_origin, (), {
  var o = window.location.origin;
  var n = lengthBytesUTF8(o) + 1;
  var p = _malloc(n);
  stringToUTF8(o, p, n);
  return p;
});

// Does nothing for an id that has ended, since its entry was deleted. It doesn't call back into
// C++, so the destructor may use it while walking handlers_.
EM_JS(void, jr_xhr_abort, (double id), {
  var jr = Module.jrHttp;
  if (jr && jr[id]) jr[id]();
});

}  // namespace

extern "C" {
// Ids and byte counts cross as doubles, which hold whole numbers exactly up to 2^53. The loop is
// woken first, so a frame follows whatever the handler changes.
EMSCRIPTEN_KEEPALIVE void jr_web_http_progress(double id, double loaded, double total) {
  wake_frame_loop();
  if (g_client) g_client->on_progress(static_cast<RequestId>(id), loaded, total);
}
EMSCRIPTEN_KEEPALIVE void jr_web_http_done(double id, int status, const uint8_t* body, int size,
                                           const char* error) {
  wake_frame_loop();
  if (g_client)
    g_client->on_done(static_cast<RequestId>(id), status, body, static_cast<size_t>(size), error);
}
}

WebHttpClient::~WebHttpClient() {
  for (auto& [id, h] : handlers_) jr_xhr_abort(static_cast<double>(id));
  // A client made later may have taken the pointer over; then it is left alone.
  if (g_client == this) g_client = nullptr;
}

WebHttpClient::WebHttpClient() : page_origin_(page_origin()) {
  g_client = this;
}

std::string WebHttpClient::page_origin() {
  char* raw = jr_http_page_origin();
  std::string origin = raw ? raw : "";
  std::free(raw);
  return origin;
}

RequestId WebHttpClient::send(HttpRequest request, HttpHandlers handlers) {
  RequestId id = next_++;
  // Stored before the request starts, so its events find their handlers.
  handlers_[id] = std::move(handlers);
  // Plain HTTP goes to loopback or to the page's own origin only, as on the desktop.
  if (!web_transport_allowed(request.url, page_origin_)) {
    // The id is returned as usual and the failure follows from a zero timeout, so the caller knows
    // the id before its on_failure runs. The temporary message lives long enough, as the script
    // decodes it at once.
    jr_xhr_refuse(static_cast<double>(id),
                  ("plain HTTP is allowed to loopback only: " + url_host(request.url)).c_str());
    return id;
  }
  std::string header_lines;
  for (const auto& [name, value] : request.headers) {
    if (name.find_first_of("\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos)
      continue;  // a header cannot hold a line break
    // The script splits this at line breaks and reads pairs: "A\n1\nB\n2\n" gives five pieces, the
    // last one empty, and its loop stops before that one. A break inside a name or value would
    // shift all later pairs.
    header_lines += name + "\n" + value + "\n";
  }
  // Declared out here because body points into it until jr_xhr_send() has made its copy.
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
              type.c_str(), request.idle_timeout_ms, header_lines.c_str());
  return id;
}

void WebHttpClient::cancel(RequestId id) {
  // An id that is unknown or already finished erases nothing, so cancelling twice is harmless. No
  // handler is called for a cancelled request.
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
  // Moved out and erased before any handler runs, so a handler may send or cancel without touching
  // a live iterator, and in_flight() no longer counts this request.
  HttpHandlers h = std::move(it->second);
  handlers_.erase(it);
  if (error) {
    if (h.on_failure) h.on_failure(error);
    return;
  }
  // Statuses below 400 count as success, so 204 completes with an empty body while 404 fails as
  // "HTTP status 404".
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

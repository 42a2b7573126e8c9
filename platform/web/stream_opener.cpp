// fetch() with a body reader under the live radio (see stream_opener.h). Module.jrStreams
// holds each stream's reader; a paused stream simply stops asking its reader for more.
#include "platform/web/stream_opener.h"

#include <emscripten.h>

#include <cstdlib>
#include <vector>

#include "platform/web/frame_loop.h"
#include "platform/web/page_config.h"

namespace jr::platform::web {
namespace {

// The page calls plain C functions, which reach the opener through this pointer; the latest one
// constructed receives the calls.
WebStreamOpener* g_streams = nullptr;

EM_JS(void, jr_stream_open, (int id, const char* url_ptr), {
  var all = Module.jrStreams || (Module.jrStreams = {});
  var s = {paused : false, stopped : false, reading : false, reader : null};
  all[id] = s;
  var ctrl = new AbortController();
  s.abort = function() {
    // Set before the abort, which rejects a pending fetch or read: end() then returns at once, and
    // a stream closed from C++ reports no end.
    s.stopped = true;
    ctrl.abort();
  };
  function end(error) {
    if (s.stopped) return;
    s.stopped = true;
    delete all[id];
    // The message lives only during the call, as it is freed right after; null stands for a normal
    // end.
    var e = error ? allocateUTF8(error) : 0;
    _jr_web_stream_end(id, e);
    if (e) _free(e);
  }
  s.pump = function() {
    // One read at a time. The reader is null until the response arrives, so a resume before that
    // does nothing and the fetch handler starts the pump.
    if (s.reading || s.paused || s.stopped || !s.reader) return;
    s.reading = true;
    s.reader.read()
        .then(function(r) {
          s.reading = false;
          // A chunk that arrives after the close is dropped.
          if (s.stopped) return;
          if (r.done) return end(null);
          var p = _malloc(r.value.length);
          // HEAPU8 is looked up after _malloc, which may grow the memory and replace the view.
          HEAPU8.set(r.value, p);
          _jr_web_stream_data(id, p, r.value.length);
          _free(p);
          // If a pause came during the read, its chunk has still been delivered, and this call
          // returns without asking for another.
          s.pump();
        })
        .catch(function(e) {
          s.reading = false;
          end("the stream cannot be read: " + e);
        });
  };
  fetch(UTF8ToString(url_ptr), {signal : ctrl.signal, cache : "no-store"})
      .then(function(resp) {
        // fetch() does not reject on an HTTP error status, so a 404 has to be caught here.
        if (!resp.ok) return end("the stream answered HTTP " + resp.status);
        if (!resp.body) return end("the stream cannot be read here");
        s.reader = resp.body.getReader();
        s.pump();
      })
      .catch(function(e) { end("the stream cannot be opened: " + e); });
});

EM_JS(char*, jr_stream_page_origin, (), {
  var o = window.location.origin;
  var n = lengthBytesUTF8(o) + 1;
  var p = _malloc(n);
  stringToUTF8(o, p, n);
  return p;
});

EM_JS(void, jr_stream_pause, (int id, int paused), {
  var s = Module.jrStreams && Module.jrStreams[id];
  if (!s) return;
  s.paused = !!paused;
  if (!paused) s.pump();
});

EM_JS(void, jr_stream_close, (int id), {
  var s = Module.jrStreams && Module.jrStreams[id];
  if (!s) return;
  delete Module.jrStreams[id];
  s.abort();
});

}  // namespace

extern "C" {
// Only hands the bytes to the feed; pausing, failure reports and erasing wait for service().
EMSCRIPTEN_KEEPALIVE void jr_web_stream_data(int id, const unsigned char* data, int size) {
  wake_frame_loop();
  if (g_streams) g_streams->on_data(id, data, static_cast<size_t>(size));
}
EMSCRIPTEN_KEEPALIVE void jr_web_stream_end(int id, const char* error) {
  wake_frame_loop();
  if (g_streams) g_streams->on_end(id, error);
}
}

WebStreamOpener::WebStreamOpener() {
  g_streams = this;
}

// Transfers still running are closed so that the page stops reading for them. The pointer is
// cleared only if no later opener has taken it over.
WebStreamOpener::~WebStreamOpener() {
  for (auto& [id, s] : streams_)
    if (!s.transfer_done) jr_stream_close(id);
  if (g_streams == this) g_streams = nullptr;
}

std::unique_ptr<MixerSource> WebStreamOpener::open(
    const std::string& url, std::function<void(const std::string& error)> on_failure) {
  int id = next_++;
  Stream& s = streams_[id];
  s.on_failure = std::move(on_failure);
  char* origin = jr_stream_page_origin();
  const std::string page_url = stream_url_for_page(url, origin ? origin : "");
  std::free(origin);
  // A feed that has already ended gets no transfer; service() then reports its error, if it has
  // one, and erases the stream.
  if (!s.feed->ended()) jr_stream_open(id, page_url.c_str());
  return std::make_unique<StreamFeedSource>(s.feed, s.alive);
}

void WebStreamOpener::on_data(int id, const unsigned char* data, size_t size) {
  auto it = streams_.find(id);
  if (it == streams_.end() || !*it->second.alive) return;
  it->second.feed->feed(data, size);
}

void WebStreamOpener::on_end(int id, const char* error) {
  auto it = streams_.find(id);
  if (it == streams_.end()) return;
  // The page has already forgotten this id, so neither service() nor the destructor needs to close
  // it.
  it->second.transfer_done = true;
  if (error)
    it->second.feed->fail(error);
  else
    it->second.feed->end_of_input();
}

void WebStreamOpener::service() {
  // Callbacks run after the loop, so one that calls open() cannot change streams_ during the walk.
  // They are copied because the stream may be erased in the same pass.
  std::vector<std::pair<std::function<void(const std::string&)>, std::string>> reports;
  for (auto it = streams_.begin(); it != streams_.end();) {
    Stream& s = it->second;
    size_t ahead = s.feed->frames_ahead();
    // Two thresholds: between them the stream keeps its present state, so it does not switch at
    // each call.
    if (!s.paused && ahead > StreamFeed::kPauseAboveFrames) {
      s.paused = true;
      jr_stream_pause(it->first, 1);
    } else if (s.paused && ahead < StreamFeed::kResumeBelowFrames) {
      s.paused = false;
      jr_stream_pause(it->first, 0);
    }
    // Comes before the erase below, which would lose the error of a feed that has ended. A source
    // no longer alive gets no report.
    if (!s.feed->error().empty() && !s.reported && *s.alive) {
      s.reported = true;
      reports.emplace_back(s.on_failure, s.feed->error());
    }
    if (!*s.alive || s.feed->ended()) {
      if (!s.transfer_done) jr_stream_close(it->first);
      it = streams_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [fn, why] : reports)
    if (fn) fn(why);
}

}  // namespace jr::platform::web

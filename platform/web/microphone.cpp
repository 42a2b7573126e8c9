// getUserMedia into the jr-mic worklet (see microphone.h). Module.jrMic holds the stream and
// the nodes; blocks reach jr_web_mic_block only while the app captures.
#include "platform/web/microphone.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/audio/mic_level.h"
#include "platform/web/frame_loop.h"

namespace jr::platform::web {
namespace {

WebMicrophone* g_mic = nullptr;

EM_JS(int, jr_mic_available, (), {
  return window.isSecureContext && navigator.mediaDevices && navigator.mediaDevices.getUserMedia
             ? 1
             : 0;
});

// A line for the person, in the page's language, when recording cannot happen here (the texts
// are the page's: page.js).
EM_JS(void, jr_mic_explain, (int insecure), {
  if (Module.jrExplainMic) Module.jrExplainMic(insecure);
});

EM_JS(void, jr_mic_open, (), {
  var a = Module.jrAudio;
  var m = Module.jrMic || (Module.jrMic = {});
  function answer(ok) {
    _jr_web_mic_permission(ok ? 1 : 0);
  }
  if (m.node) return answer(true);
  var constraints = {
    audio : {
      echoCancellation : false,
      noiseSuppression : false,
      autoGainControl : false,
      channelCount : 1
    }
  };
  navigator.mediaDevices.getUserMedia(constraints)
      .then(function(stream) {
        m.stream = stream;
        var start = a && a.loading ? a.loading : Promise.resolve();
        return start.then(function() {
          if (a.ctx.state != "running") a.ctx.resume().catch(function(){});
          m.source = a.ctx.createMediaStreamSource(stream);
          m.node = new AudioWorkletNode(a.ctx, "jr-mic", {numberOfOutputs : 0});
          m.node.port.onmessage = function(e) {
            if (!m.on) return;
            var s = e.data.samples;
            var p = _malloc(s.length * 4);
            HEAPF32.set(s, p >> 2);
            _jr_web_mic_block(p, s.length);
            _free(p);
          };
          m.source.connect(m.node);
          answer(true);
        });
      })
      .catch(function(e) {
        console.warn("jokeradio: no microphone: " + e);
        answer(false);
      });
});

// The levels of the latest blocks, for the page's tests (window.jrMicLevels, the last 200).
EM_JS(void, jr_mic_report, (double level), {
  var l = window.jrMicLevels || (window.jrMicLevels = []);
  l.push(level);
  if (l.length > 200) l.shift();
});

EM_JS(void, jr_mic_enable, (int on), {
  var m = Module.jrMic;
  if (m) m.on = !!on;
});

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void jr_web_mic_permission(int granted) {
  wake_frame_loop();
  if (g_mic) g_mic->on_permission(granted != 0);
}
EMSCRIPTEN_KEEPALIVE void jr_web_mic_block(const float* samples, int count) {
  wake_frame_loop();
  if (g_mic) g_mic->on_block(samples, count);
}
}

WebMicrophone::WebMicrophone() {
  g_mic = this;
}

WebMicrophone::~WebMicrophone() {
  jr_mic_enable(0);
  if (g_mic == this) g_mic = nullptr;
}

bool WebMicrophone::available() const {
  // Still true on an insecure page: the press on record is where the person learns why not.
  return true;
}

void WebMicrophone::request_permission(std::function<void(bool granted)> on_result) {
  if (!jr_mic_available()) {
    jr_mic_explain(1);
    permission_ = MicPermission::Denied;
    if (on_result) {
      // Answered later, never from inside the call.
      waiting_.push_back(std::move(on_result));
      emscripten_async_call([](void*) { jr_web_mic_permission(0); }, nullptr, 0);
    }
    return;
  }
  waiting_.push_back(std::move(on_result));
  if (waiting_.size() == 1) jr_mic_open();
}

void WebMicrophone::on_permission(bool granted) {
  if (!granted && jr_mic_available()) jr_mic_explain(0);
  permission_ = granted ? MicPermission::Granted : MicPermission::Denied;
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& fn : waiting)
    if (fn) fn(granted);
}

void WebMicrophone::set_silence_level(double level, int timeout_ms) {
  silence_level_ = level;
  silence_timeout_ms_ = timeout_ms;
}

void WebMicrophone::start(std::function<void(const float* samples, int count)> on_block) {
  on_block_ = std::move(on_block);
  capturing_ = true;
  jr_mic_enable(1);
}

void WebMicrophone::stop() {
  capturing_ = false;
  jr_mic_enable(0);
}

void WebMicrophone::on_block(const float* samples, int count) {
  if (!capturing_) return;
  block_.assign(samples, samples + count);
  double g = std::clamp(gain_, 0.0, 100.0) / 50.0;
  for (float& s : block_) s = std::clamp(static_cast<float>(s * g), -1.0f, 1.0f);
  activity_ = activity_of_block(samples, count, gain_);
  jr_mic_report(activity_);
  auto fn = on_block_;  // the handler may stop or restart the capture
  if (fn) fn(block_.data(), count);
}

}  // namespace jr::platform::web

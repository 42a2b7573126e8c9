// The mixer's blocks into the jr-out audio worklet (see audio_out.h). The page's JS keeps the
// context in Module.jrAudio: {ctx, out (the worklet node), heard, underruns, ready}.
#include "platform/web/audio_out.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/web/idle_rules.h"

namespace jr::platform::web {
namespace {

// Creates the context and loads the worklet once; resumes it when called from a gesture. The
// page's own listeners resume it at the end of every touch, click and key press: browsers count
// only those (not a finger's touch-down) as the user's activation that lets sound start.
EM_JS(void, jr_audio_start, (), {
  var a = Module.jrAudio || (Module.jrAudio = {heard : 0, underruns : 0, level : 0, ready : false});
  if (!a.ctx) {
    // The context itself: the page's (page.js makes it while the code downloads), or a plain one
    // on a page without that.
    var C = window.AudioContext || window.webkitAudioContext;
    a.ctx = Module.jrAudioContext ? Module.jrAudioContext() : C ? new C() : null;
    if (!a.ctx) return;
    if (!a.ctx.audioWorklet) {
      console.warn("jokeradio: this browser has no audio worklet: no sound");
      return;
    }
    a.loading = a.ctx.audioWorklet.addModule("audio_worklet.js")
                    .then(function() {
                      a.out = new AudioWorkletNode(a.ctx, "jr-out", {outputChannelCount : [2]});
                      a.out.port.onmessage = function(e) {
                        a.heard = e.data.heard;
                        a.underruns = e.data.underruns;
                        a.level = e.data.level;
                        if (Module._jr_web_audio_wants) Module._jr_web_audio_wants();
                      };
                      a.out.connect(a.ctx.destination);
                      a.ready = true;
                    })
                    .catch(function(e) { console.warn("jokeradio: no sound worklet: " + e); });
    a.unlock = function() {
      if (a.ctx.state != "running" && a.ctx.state != "closed" && !a.parked)
        a.ctx.resume().catch(function(){});
    };
    [ "touchend", "pointerup", "click", "keydown" ].forEach(function(kind) {
      window.addEventListener(kind, a.unlock, {capture : true, passive : true});
    });
  }
  if (a.unlock) a.unlock();
});

// 0: no context yet or not allowed to run; 1: running; 2: parked by us (suspended, or resuming).
EM_JS(int, jr_audio_state, (), {
  var a = Module.jrAudio;
  if (!a || !a.ready) return 0;
  if (a.parked || a.resuming) return 2;
  return a.ctx.state == "running" ? 1 : 0;
});

// At rest: the worklet is told the coming silence is no underrun, then the context sleeps.
EM_JS(void, jr_audio_quiet, (), { Module.jrAudio.out.port.postMessage({quiet : true}); });
EM_JS(void, jr_audio_park, (int on), {
  var a = Module.jrAudio;
  if (on) {
    a.parked = true;
    a.ctx.suspend().catch(function(){});
  } else {
    a.parked = false;
    a.resuming = true;
    var done = function() {
      a.resuming = false;
    };
    a.ctx.resume().then(done, done);
  }
});

EM_JS(double, jr_audio_heard, (), { return Module.jrAudio ? Module.jrAudio.heard : 0; });
EM_JS(int, jr_audio_underruns, (), { return Module.jrAudio ? Module.jrAudio.underruns : 0; });

EM_JS(void, jr_audio_post, (const float* frames, int count), {
  var block = HEAPF32.slice(frames >> 2, (frames >> 2) + count * 2);
  Module.jrAudio.out.port.postMessage({block : block}, [block.buffer]);
});

}  // namespace

WebAudioOut::WebAudioOut(int64_t ahead_frames, int64_t block_frames)
    : ahead_frames_(ahead_frames),
      block_frames_(block_frames),
      buffer_(static_cast<size_t>(block_frames) * 2) {
  jr_audio_start();  // autoplay may be allowed; otherwise the first tap resumes it
}

void WebAudioOut::resume_on_gesture() {
  jr_audio_start();
}

bool WebAudioOut::running() const {
  return jr_audio_state() == 1;
}

int WebAudioOut::underruns() const {
  return jr_audio_underruns();
}

void WebAudioOut::service(Mixer& mixer) {
  const int state = jr_audio_state();
  const double now = emscripten_get_now();
  if (state == 0) {
    // No sound card yet: consume at the clock's pace.
    if (clock_start_ms_ < 0) clock_start_ms_ = now;
    auto heard = static_cast<int64_t>((now - clock_start_ms_) * kSampleRate / 1000.0);
    while (clock_frames_ < heard + block_frames_) {
      mixer.render(buffer_.data(), block_frames_);
      clock_frames_ += block_frames_;
    }
    mixer.played(sent_total_ + std::min(heard, clock_frames_));
    return;
  }
  if (clock_start_ms_ >= 0) {  // the card took over: what the clock consumed counts as sent
    sent_total_ += clock_frames_;
    clock_start_ms_ = -1;
    clock_frames_ = 0;
    played_base_ = sent_total_ - static_cast<int64_t>(jr_audio_heard());
  }
  int64_t heard = std::min(played_base_ + static_cast<int64_t>(jr_audio_heard()), sent_total_);
  mixer.played(heard);
  if (mixer.active_channels() > 0)
    silent_since_ms_ = -1;
  else if (silent_since_ms_ < 0)
    silent_since_ms_ = now;
  AudioRestInput in{rest_, mixer.active_channels(),
                    silent_since_ms_ < 0 ? 0 : now - silent_since_ms_, sent_total_ - heard};
  const AudioRest next = next_audio_rest(in);
  if (next != rest_) {
    if (next == AudioRest::draining) jr_audio_quiet();
    if (next == AudioRest::parked) jr_audio_park(1);
    if (rest_ == AudioRest::parked) jr_audio_park(0);  // resumed; the blocks below wait for it
    rest_ = next;
  }
  if (rest_ != AudioRest::feeding) return;
  while (sent_total_ - heard < ahead_frames_) {
    mixer.render(buffer_.data(), block_frames_);
    jr_audio_post(buffer_.data(), static_cast<int>(block_frames_));
    sent_total_ += block_frames_;
  }
}

}  // namespace jr::platform::web

// The resting frame loop (see frame_loop.h) on emscripten's main loop: paused while at rest, a
// timeout for the next deadline, resumed by the page's events. Module.jrWake() lets the page's
// own JS (pictures decoded, fonts, resize) wake it too.
#include "platform/web/frame_loop.h"

#include <emscripten.h>

#include <cmath>
#include <utility>

#include "platform/web/idle_rules.h"

namespace jr::platform::web {
namespace {

bool g_resting = false;
bool g_page_hook = false;
std::function<void()> g_timer_turn;

EM_JS(void, jr_loop_page_hook, (), {
  Module.jrWake = function() {
    _jr_web_wake();
  };
});

EM_JS(void, jr_loop_mark, (int resting), { window.jrLoopResting = !!resting; });

// One timer for the next deadline (this emscripten has no timer API of its own).
EM_JS(void, jr_loop_timer, (double ms), {
  if (Module.jrLoopTimer) clearTimeout(Module.jrLoopTimer);
  Module.jrLoopTimer = 0;
  if (ms > 0)
    Module.jrLoopTimer = setTimeout(
        function() {
          Module.jrLoopTimer = 0;
          _jr_web_timer_turn();
        },
        ms);
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void jr_web_wake() {
  wake_frame_loop();
}

extern "C" EMSCRIPTEN_KEEPALIVE void jr_web_timer_turn() {
  if (!g_resting) return;
  if (g_timer_turn)
    g_timer_turn();  // rests again, or wakes the loop
  else
    wake_frame_loop();
}

void set_timer_turn(std::function<void()> turn) {
  g_timer_turn = std::move(turn);
}

void rest_frame_loop(bool busy, double now_ms, double next_due_ms) {
  if (!g_page_hook) {
    g_page_hook = true;
    jr_loop_page_hook();
  }
  double wait = frame_sleep_ms(busy, now_ms, next_due_ms);
  if (wait <= 0) return wake_frame_loop();  // after a timer's turn: frames again
  if (!g_resting) {
    g_resting = true;
    jr_loop_mark(1);
    emscripten_pause_main_loop();
  }
  jr_loop_timer(std::isfinite(wait) ? wait : 0);
}

void wake_frame_loop() {
  if (!g_resting) return;
  g_resting = false;
  jr_loop_mark(0);
  jr_loop_timer(0);
  emscripten_resume_main_loop();
}

bool frame_loop_resting() {
  return g_resting;
}

}  // namespace jr::platform::web

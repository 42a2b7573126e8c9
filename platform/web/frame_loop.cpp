// The resting frame loop (see frame_loop.h) on emscripten's main loop: paused while at rest, a
// timeout for the next deadline, resumed by the page's events. Module.jrWake() lets the page's
// own JS (pictures decoded, fonts, resize) wake it too.
#include "platform/web/frame_loop.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <cmath>

#include "platform/web/idle_rules.h"

namespace jr::platform::web {
namespace {

bool g_resting = false;
long g_timer = 0;
bool g_page_hook = false;

EM_JS(void, jr_loop_page_hook, (), {
  Module.jrWake = function() { _jr_web_wake(); };
});

EM_JS(void, jr_loop_mark, (int resting), { window.jrLoopResting = !!resting; });

void on_timer(void*) {
  g_timer = 0;
  wake_frame_loop();
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void jr_web_wake() {
  wake_frame_loop();
}

void rest_frame_loop(bool busy, double now_ms, double next_due_ms) {
  if (!g_page_hook) {
    g_page_hook = true;
    jr_loop_page_hook();
  }
  double wait = frame_sleep_ms(busy, now_ms, next_due_ms);
  if (wait <= 0) return;
  g_resting = true;
  jr_loop_mark(1);
  emscripten_pause_main_loop();
  if (std::isfinite(wait)) g_timer = emscripten_set_timeout(on_timer, wait, nullptr);
}

void wake_frame_loop() {
  if (!g_resting) return;
  g_resting = false;
  jr_loop_mark(0);
  if (g_timer) {
    emscripten_clear_timeout(g_timer);
    g_timer = 0;
  }
  emscripten_resume_main_loop();
}

bool frame_loop_resting() {
  return g_resting;
}

}  // namespace jr::platform::web

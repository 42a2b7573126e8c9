// The scale bench on the real web app in the browser (canvas renderer, every browser device):
// once on the home screen, the same measure as bench_scale, each step timed with the turn of the
// frame loop that draws it, and the wasm memory; the figures land in window.jrScale.
//   The page's address names the case: /app/?scale=10k (driven by bench/app/scale_web.py).
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/core/grentu.h"
#include "bench/app/scale_cases.h"
#include "bench/app/scale_measure.h"
#include "platform/web/frame_loop.h"
#include "platform/web/web_app.h"

namespace {

using jr::bench::ScaleCase;

EM_JS(char*, jr_scale_case_name, (), {
  var v = new URLSearchParams(window.location.search).get("scale") || "";
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

// The canvas draws the next frame whole, as when the page has news for it.
EM_JS(void, jr_scale_canvas_dirty, (), { Module.jrCanvas.dirty = true; });

EM_JS(void, jr_scale_poll_every, (int ms), {
  setInterval(
      function() { _jr_scale_poll(); }, ms);
});

EM_JS(void, jr_scale_result, (int ok, const char* line, const char* error, double wasm_mb), {
  window.jrScale = {
    done : true,
    ok : !!ok,
    line : UTF8ToString(line),
    error : UTF8ToString(error),
    wasmMB : wasm_mb
  };
});

double wasm_memory_mb() {
  return static_cast<double>(__builtin_wasm_memory_size(0)) * 65536.0 / 1048576.0;
}

// The web app under the measure: a step's frame is the frame loop's turn (which draws what
// changed); the memory is the wasm memory, which only grows, so it is its peak.
struct WebDriver : jr::bench::ScaleDriver {
  explicit WebDriver(jr::platform::web::WebApp& a) : app(a) {}
  void frame() override { app.turn(); }
  void frame_alone() override {
    jr_scale_canvas_dirty();
    app.turn();
  }
  double memory_mb() override { return wasm_memory_mb(); }
  jr::platform::web::WebApp& app;
};

std::unique_ptr<jr::platform::web::WebApp> g_app;
jr::app::grentu* g_controller = nullptr;
jr::platform::Stage* g_stage = nullptr;
const ScaleCase* g_case = nullptr;
std::unique_ptr<WebDriver> g_driver;
jr::bench::ScaleFigures g_figures;
enum class Phase { home, joke_view, done } g_phase = Phase::home;
double g_due_ms = 0;

void finish(bool ok, const std::string& error) {
  g_phase = Phase::done;
  const std::string line =
      ok ? jr::bench::figures_line(*g_case, g_figures, "wasm memory") : std::string();
  if (!ok) std::fprintf(stderr, "scale %s: %s\n", g_case ? g_case->name : "?", error.c_str());
  jr_scale_result(ok ? 1 : 0, line.c_str(), error.c_str(), wasm_memory_mb());
}

}  // namespace

// Every 50 ms: the measure's next phase once the app is ready for it.
extern "C" EMSCRIPTEN_KEEPALIVE void jr_scale_poll() {
  if (g_phase == Phase::done) return;
  const double now = g_app->now_ms();
  std::string error;
  if (g_phase == Phase::home) {
    const auto* listen = g_stage->find("button_listen_one");
    if (!(listen && listen->visible && now > 1500)) {
      if (now > 60000) finish(false, "the app did not reach the home screen");
      return;
    }
    if (!jr::bench::measure_reply_and_drag(*g_case, *g_controller, *g_driver, g_figures, &error))
      return finish(false, error);
    // The move onto the joke view animates on the frame loop for a second of the page's time.
    jr::platform::web::wake_frame_loop();
    g_app->turn();
    g_phase = Phase::joke_view;
    g_due_ms = g_app->now_ms() + 1000;
    return;
  }
  if (now < g_due_ms) return;
  const bool ok =
      jr::bench::measure_filters_and_search(*g_case, *g_controller, *g_driver, g_figures, &error);
  finish(ok, error);
}

int main() {
  char* raw = jr_scale_case_name();
  const std::string name = raw ? raw : "";
  std::free(raw);
  g_case = jr::bench::scale_case(name);
  if (!g_case) {
    finish(false, "no such case: \"" + name + "\" (1k 10k 100k 10k-tellers)");
    return 1;
  }
  auto make = jr::app::controller_factory();
  g_app = std::make_unique<jr::platform::web::WebApp>(
      jr::platform::web::PageOptions{},
      [make](jr::platform::Platform& p) -> std::unique_ptr<jr::platform::InputHandler> {
        auto c = make(p);
        g_controller = dynamic_cast<jr::app::grentu*>(c.get());
        g_stage = &p.stage;
        return c;
      });
  if (!g_app->start() || !g_controller) {
    finish(false, "the app cannot start");
    return 1;
  }
  g_driver = std::make_unique<WebDriver>(*g_app);
  emscripten_set_main_loop([] { g_app->turn(); }, 0, false);
  jr_scale_poll_every(50);
  return 0;
}

// jokeradio.wasm: the joke radio app in the browser. The one place that knows both layers: it
// opens the web platform with what the page's address asks for and hands it the factory of the
// app's controller, then runs a turn per animation frame.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/core/grentu.h"
#include "platform/web/web_app.h"

namespace {

// A field of Module.jrOptions (set by the page before the module starts), "" when absent.
EM_JS(char*, jr_page_option, (const char* name), {
  var o = Module.jrOptions || {};
  var v = o[UTF8ToString(name)];
  if (v == undefined || v == null) v = "";
  v = String(v);
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

std::string option(const char* name) {
  char* raw = jr_page_option(name);
  std::string v = raw ? raw : "";
  std::free(raw);
  return v;
}

std::unique_ptr<jr::platform::web::WebApp> g_app;

}  // namespace

int main() {
  jr::platform::web::PageOptions options;
  options.script_name = option("script");
  options.script_text = option("scriptText");
  options.app_override = option("app");
  options.link = option("link");
  g_app = std::make_unique<jr::platform::web::WebApp>(std::move(options),
                                                      jr::app::controller_factory());
  if (!g_app->start()) {
    std::fprintf(stderr, "jokeradio: the app cannot start\n");
    return 1;
  }
  emscripten_set_main_loop([] { g_app->turn(); }, 0, false);
  return 0;
}

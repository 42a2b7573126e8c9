// The loops fetched after the first frame and written where the app reads them.
#include "platform/web/late_loops.h"

#include <emscripten.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/audio/loops.h"

namespace jr::platform::web {
namespace {

// Both public functions record the assets directory here, because the page's callback brings only
// a loop number and its bytes. The page downloads each loop after a timer tick, copies it into the
// program's heap and calls jr_web_loop_arrived, which replaces the file at that loop's path. A
// failed download only logs a warning, so whatever file was there stays.
std::string g_assets_dir;

EM_JS(void, jr_page_fetch_loops, (int count), {
  // After the frame is on the screen, and behind anything the app asks for meanwhile.
  setTimeout(
      function() {
        // The inner function gives each download its own n; the callbacks run after the loop has
        // ended, when the shared var is already count + 1.
        for (var n = 1; n <= count; n++)
          (function(n) {
            fetch("loops/backgr" + n + ".mp3", {priority : "low"})
                .then(function(r) {
                  // fetch also resolves on an HTTP error such as 404, and without the throw the
                  // error page's body would be written as a loop.
                  if (!r.ok) throw new Error("HTTP " + r.status);
                  return r.arrayBuffer();
                })
                .then(function(b) {
                  var a = new Uint8Array(b);
                  var p = _malloc(a.length);
                  HEAPU8.set(a, p);
                  _jr_web_loop_arrived(n, p, a.length);
                  // The buffer lives only for the call above, so the receiver must finish with the
                  // bytes before it returns.
                  _free(p);
                })
                .catch(function(e) { console.warn("jokeradio: loop " + n + ": " + e); });
          })(n);
      },
      0);
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void jr_web_loop_arrived(int n, const char* data, int size) {
  if (n < 1 || n > kLoopCount || size <= 0 || g_assets_dir.empty()) return;
  const auto path = loop_path(g_assets_dir, n);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, size);
  if (!out) std::fprintf(stderr, "jokeradio: cannot write %s\n", path.c_str());
}

void place_loop_stand_ins(const std::string& assets_dir) {
  g_assets_dir = assets_dir;
  std::error_code ec;
  std::filesystem::create_directories(loop_path(assets_dir, 1).parent_path(), ec);
  for (int n = 1; n <= kLoopCount; ++n) {
    const auto path = loop_path(assets_dir, n);
    // A file already there is left alone, so a loop that is already in place is not emptied.
    if (!std::filesystem::exists(path, ec)) std::ofstream(path, std::ios::binary).flush();
  }
}

void fetch_loops_later(const std::string& assets_dir) {
  g_assets_dir = assets_dir;
  jr_page_fetch_loops(kLoopCount);
}

}  // namespace jr::platform::web

// jokeradio: the joke radio app on the desktop (SDL2). The one place that knows both layers: it
// opens the desktop platform and hands it the factory of the app's controller. Options are
// listed by --help.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#if defined(__GLIBC__)  // set by any libc header
#include <malloc.h>
#endif

#include "app/core/grentu.h"
#include "platform/desktop/desktop_app.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Blocks from 128 KB up (pictures, a joke's MP3 and its decoding window, replies) get pages of
  // their own that go back to the system when freed. glibc would otherwise raise this bound
  // after the first such block is freed and keep later ones in a heap that never shrinks: 5 MB
  // more held while a joke plays.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  namespace desktop = jr::platform::desktop;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = desktop::parse_options(args, &error);
  if (!options) {
    std::fprintf(stderr, "jokeradio: %s\n%s", error.c_str(), desktop::kUsage);
    return 2;
  }
  if (options->help) {
    std::fputs(desktop::kUsage, stdout);
    return 0;
  }
  desktop::DesktopApp app(std::move(*options), jr::app::controller_factory());
  if (!app.start()) return 1;  // start() printed why
  return app.run();
}

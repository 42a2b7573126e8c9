// jokeradio: the joke radio app on the desktop (SDL2). Options are listed by --help.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/desktop/desktop_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = jr::platform::desktop::parse_options(args, &error);
  if (!options) {
    bool help = error == jr::platform::desktop::kUsage;
    std::fprintf(help ? stdout : stderr, "%s%s", help ? "" : ("jokeradio: " + error + "\n").c_str(),
                 help ? error.c_str() : jr::platform::desktop::kUsage);
    return help ? 0 : 2;
  }
  jr::platform::desktop::DesktopApp app(std::move(*options));
  if (!app.start()) return 1;
  return app.run();
}

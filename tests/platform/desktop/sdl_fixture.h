// Test helpers for the desktop devices: SDL on its offscreen video driver and dummy/disk audio,
// a hidden window with the software renderer, and the fixture assets folder.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace jr::test {

inline std::string fixture_assets() {
  return std::string(JR_SOURCE_DIR) + "/tests/platform/desktop/fixtures/assets";
}

// Starts SDL without a display or sound card. Call before anything else touches SDL.
inline void start_sdl(const char* audio_driver = "dummy") {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", audio_driver, 1);
  if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  Window(int w, int h) {
    start_sdl();
    window = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // no GL context behind the window
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  ~Window() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
};

}  // namespace jr::test

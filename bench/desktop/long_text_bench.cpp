// Long texts: a title of 40,000 and of 200,000 characters drawn the first time by the desktop
// renderer (line breaking and the text texture), its lines broken alone, and a paste of that
// length into a limited and an unlimited field. The times should grow with the length, not its
// square.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/desktop/renderer.h"
#include "platform/input/text_input.h"
#include "platform/stage.h"
#include "platform/text_wrap.h"

namespace {

using namespace jr::platform;

// Words of five letters and a blank, as a title pasted again and again.
std::string title(int64_t n) {
  std::string s;
  s.reserve(static_cast<size_t>(n));
  while (static_cast<int64_t>(s.size()) < n) s += "joke ";
  s.resize(static_cast<size_t>(n));
  return s;
}

struct Sdl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  Sdl() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_Init(SDL_INIT_VIDEO);
    TTF_Init();
    window = SDL_CreateWindow("bench", 0, 0, 640, 960, SDL_WINDOW_HIDDEN);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
};

void BM_DrawLongTitle(benchmark::State& state) {
  static Sdl sdl;
  auto stage = Stage::from_layout_json(
      R"({"controls":[{"name":"text_banc_title","kind":"text","x":80,"y":150,"width":220,)"
      R"("height":40,"font":"display","font_size":14,"text":""}]})");
  desktop::Renderer renderer(sdl.renderer, JR_SOURCE_DIR "/assets");
  const std::string text = title(state.range(0));
  for (auto _ : state) {
    stage->get("text_banc_title").text = text;
    renderer.draw(*stage);  // a new text: broken into lines and made into a texture
    state.PauseTiming();
    stage->get("text_banc_title").text = "";
    renderer.draw(*stage);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DrawLongTitle)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_WrapLines(benchmark::State& state) {
  const std::string text = title(state.range(0));
  for (auto _ : state) {
    auto lines = wrap_lines(text, {.width = 220}, [](char32_t) { return 7.0; });
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WrapLines)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_PasteIntoField(benchmark::State& state) {
  const std::string text = title(state.range(0));
  for (auto _ : state) {
    Control limited, open;
    limited.max_chars = 35;
    // Key by key, as the pointer rules hand typed text on.
    for (char ch : text) {
      const char key[2] = {ch, 0};
      type_into(limited, key);
      type_into(open, key);
    }
    benchmark::DoNotOptimize(open.text.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PasteIntoField)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Desktop figures: process start to the first presented frame, one frame of the home screen
// and of the joke view at 2x on the software renderer, and audio underruns while playing a
// joke and rendering (JR_BENCH_PLAY_S seconds, 60 by default; less for a smoke run).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/core/grentu.h"
#include "platform/desktop/desktop_app.h"
#include "tests/e2e/e2e_server.h"

extern char** environ;

namespace {

using jr::platform::desktop::DesktopApp;
using jr::platform::desktop::Options;

jr::test::E2eServer& server() {
  static jr::test::E2eServer s("bench");
  return s;
}

std::unique_ptr<DesktopApp> app_on_home(const std::string& data) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  Options o;
  o.headless = true;
  o.headless_run_ms = 1e9;  // the benchmark ends the run
  o.config_path = server().config_path;
  o.assets_dir = std::string(JR_SOURCE_DIR) + "/assets";
  o.data_dir = server().data_dir(data);
  auto app = std::make_unique<DesktopApp>(o, jr::app::controller_factory());
  if (!app->start()) return nullptr;
  for (int i = 0; i < 3000; ++i) {
    app->turn(app->now_ms() + 20);
    const auto* listen = app->stage_ref().find("button_listen_one");
    if (listen && listen->visible && app->now_ms() > 1500) break;
  }
  return app;
}

bool wait_visible(DesktopApp& app, const char* name, double ms) {
  double until = app.now_ms() + ms;
  while (app.now_ms() < until) {
    app.turn(until);
    const auto* c = app.stage_ref().find(name);
    if (c && c->visible) return true;
  }
  return false;
}

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
  std::string bin = JOKERADIO_BIN;
  std::string cfg = server().config_path, data = server().data_dir("start");
  for (auto _ : state) {
    const char* argv[] = {bin.c_str(),
                          "--headless",
                          "--config",
                          cfg.c_str(),
                          "--data",
                          data.c_str(),
                          "--exit-after-first-frame",
                          nullptr};
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, bin.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("cannot start jokeradio");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(ms / 1000);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("jokeradio failed");
  }
}
BENCHMARK(BM_ProcessStartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void frame_bench(benchmark::State& state, bool joke_view) {
  auto app = app_on_home(joke_view ? "joke" : "home");
  if (!app || !app->has_controller()) {
    state.SkipWithError("the app did not start");
    return;
  }
  if (joke_view) {
    jr::platform::tap_control(app->pointer(), app->stage_ref(), "button_listen_one", app->now_ms());
    if (!wait_visible(*app, "button_play", 8000)) {
      state.SkipWithError("no joke view");
      return;
    }
    for (int i = 0; i < 30; ++i) app->turn(app->now_ms() + 20);  // the slide-in finishes
  }
  for (auto _ : state) {
    app->draw_frame();
    app->renderer().present();
  }
  state.counters["text_textures"] = app->renderer().text_builds();
}
void BM_FrameHomeScreen2x(benchmark::State& state) {
  frame_bench(state, false);
}
void BM_FrameJokeView2x(benchmark::State& state) {
  frame_bench(state, true);
}
BENCHMARK(BM_FrameHomeScreen2x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameJokeView2x)->Unit(benchmark::kMillisecond);

void BM_PlaybackUnderruns(benchmark::State& state) {
  double seconds = std::getenv("JR_BENCH_PLAY_S") ? std::atof(std::getenv("JR_BENCH_PLAY_S")) : 60;
  for (auto _ : state) {
    auto app = app_on_home("play");
    if (!app) {
      state.SkipWithError("the app did not start");
      return;
    }
    jr::platform::tap_control(app->pointer(), app->stage_ref(), "button_listen_one", app->now_ms());
    wait_visible(*app, "button_play", 8000);
    app->reset_longest_turn();  // from the press on: the download's decode, the fade, the voice
    jr::platform::tap_control(app->pointer(), app->stage_ref(), "button_play", app->now_ms());
    int start_underruns = app->audio().underruns();
    int64_t start_frames = app->audio().frames_queued_total();
    const int start_presented = app->frames_presented();
    double until = app->now_ms() + seconds * 1000;
    int frames = 0;
    while (app->now_ms() < until) {
      app->turn(app->now_ms() + 50);  // draws what changed; looks at the play button
      ++frames;
      // Keep the sound going: the next joke when this one ends.
      const auto* play = app->stage_ref().find("button_play");
      if (play && play->visible)
        jr::platform::tap_control(app->pointer(), app->stage_ref(), "button_play", app->now_ms());
    }
    state.counters["underruns"] = app->audio().underruns() - start_underruns;
    state.counters["longest_turn_ms"] = app->longest_turn_ms();
    state.counters["seconds"] = seconds;
    state.counters["turns"] = frames;
    state.counters["frames_presented"] = app->frames_presented() - start_presented;
    state.counters["audio_frames_queued"] =
        static_cast<double>(app->audio().frames_queued_total() - start_frames);
  }
}
BENCHMARK(BM_PlaybackUnderruns)->Unit(benchmark::kSecond)->Iterations(1);

// Send with a three-minute take: the body is made on the worker as the take ends (what the
// recording's stop does), then Send; the longest busy turn from the take's end through the
// first requests of the publish. The same run with the body made at Send (no worker) for
// comparison.
void send_bench(benchmark::State& state, bool ahead) {
  for (auto _ : state) {
    auto app = app_on_home(ahead ? "send_ahead" : "send_at_press");
    auto* g = app ? dynamic_cast<jr::app::grentu*>(app->controller()) : nullptr;
    if (g == nullptr) {
      state.SkipWithError("the app did not start");
      return;
    }
    std::vector<float> take(static_cast<size_t>(180 * 44100));
    for (size_t i = 0; i < take.size(); ++i)
      take[i] = static_cast<float>(0.3 * std::sin(static_cast<double>(i) * 0.05));
    if (!ahead) g->P.work = nullptr;
    app->reset_longest_turn();
    g->recordedBytes.clear();
    g->recordedBytes.append(take);
    g->banc_recorded = 1;
    g->encode_take();  // as at the take's end
    const double t0 = app->now_ms();
    while (ahead && !g->take_encoded && app->now_ms() < t0 + 5000) app->turn(app->now_ms() + 5);
    state.counters["encode_wait_ms"] = app->now_ms() - t0;
    const double longest_while_encoding = app->longest_turn_ms();
    app->reset_longest_turn();
    const auto s0 = std::chrono::steady_clock::now();
    g->DeployBanc();  // what the Send press ends in
    state.counters["send_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count();
    for (int i = 0; i < 20; ++i) app->turn(app->now_ms() + 5);
    state.counters["longest_turn_while_encoding_ms"] = longest_while_encoding;
    state.counters["longest_turn_after_send_ms"] = app->longest_turn_ms();
    // The body has moved into the upload request by now: its size as the speed check took it.
    if (g->speed_check.body_bytes <= 0) {
      state.SkipWithError("Send made no upload body");
      return;
    }
    state.counters["body_bytes"] = static_cast<double>(g->speed_check.body_bytes);
  }
}
void BM_SendThreeMinuteTake_BodyMadeAhead(benchmark::State& state) {
  send_bench(state, true);
}
void BM_SendThreeMinuteTake_BodyMadeAtSend(benchmark::State& state) {
  send_bench(state, false);
}
BENCHMARK(BM_SendThreeMinuteTake_BodyMadeAhead)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SendThreeMinuteTake_BodyMadeAtSend)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

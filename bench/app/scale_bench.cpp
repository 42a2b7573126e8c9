// A big station on the real desktop app (headless, software renderer, 2x): an access reply of N
// jokes (half heard, a tenth voted) and T tellers to its frame, each filter tap, a search reply,
// a leaderboard drag move and its frame, and the peak RSS, beside floors measured in the same
// run (a plain split of the same bytes and a hash-set pass over the heard ids).
//   bench_scale [CASE...]   (cases: 1k 10k 100k 10k-tellers; default all). Each case runs in a
//   child process of its own so that its peak RSS is its own, and the reference server the app
//   starts against runs in a process of its own too (a phone holds the app alone). Exits 1 when
//   a step fails.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/core/grentu.h"
#include "bench/app/scale_cases.h"
#include "bench/app/scale_measure.h"
#include "platform/desktop/desktop_app.h"
#include "tests/e2e/e2e_server.h"

namespace {

using jr::bench::ScaleCase;
using jr::platform::desktop::DesktopApp;

double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The seeded reference server in a child process: its configuration file and a data folder for
// the app come back through a pipe; the server stops (and removes its folder) when `stop`
// closes the other pipe, or when this process ends.
struct ServerProcess {
  pid_t pid = -1;
  int hold = -1;  // closing it lets the child end
  std::string config_path, data_dir;

  bool start(const std::string& name) {
    int out[2], in[2];
    if (pipe(out) != 0 || pipe(in) != 0) return false;
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      close(out[0]);
      close(in[1]);
      {
        jr::test::E2eServer server(name);
        const std::string msg = server.config_path + "\n" + server.data_dir("scale") + "\n";
        if (write(out[1], msg.data(), msg.size()) != static_cast<ssize_t>(msg.size())) _exit(1);
        close(out[1]);
        char c;
        while (read(in[0], &c, 1) > 0) {
        }
      }
      _exit(0);
    }
    close(out[1]);
    close(in[0]);
    hold = in[1];
    std::string got;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<size_t>(n));
    close(out[0]);
    const size_t nl = got.find('\n');
    if (nl == std::string::npos || got.back() != '\n') return false;
    config_path = got.substr(0, nl);
    data_dir = got.substr(nl + 1, got.size() - nl - 2);
    return true;
  }
  ~ServerProcess() {
    if (hold >= 0) close(hold);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
};

std::unique_ptr<DesktopApp> app_on_home(const ServerProcess& server) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  jr::platform::desktop::Options o;
  o.headless = true;
  o.headless_run_ms = 1e9;
  o.config_path = server.config_path;
  o.assets_dir = std::string(JR_SOURCE_DIR) + "/assets";
  o.data_dir = server.data_dir;
  auto app = std::make_unique<DesktopApp>(o, jr::app::controller_factory());
  if (!app->start()) return nullptr;
  for (int i = 0; i < 3000; ++i) {
    app->turn(app->now_ms() + 20);
    const auto* listen = app->stage_ref().find("button_listen_one");
    if (listen && listen->visible && app->now_ms() > 1500) return app;
  }
  return nullptr;
}

// The desktop app under the measure: every frame drawn in full (no present), the peak RSS.
struct DesktopDriver : jr::bench::ScaleDriver {
  explicit DesktopDriver(DesktopApp& a) : app(a) {}
  void frame() override { app.draw_frame(); }
  void frame_alone() override { app.draw_frame(); }
  double memory_mb() override { return peak_rss_mb(); }
  DesktopApp& app;
};

// One case, in this (child) process; prints its line; false when a step failed.
bool run_case(const ScaleCase& k) {
  ServerProcess server;
  if (!server.start(std::string("scale_") + k.name)) {
    std::fprintf(stderr, "%s: the server did not start\n", k.name);
    return false;
  }
  auto app = app_on_home(server);
  auto* g = app ? dynamic_cast<jr::app::grentu*>(app->controller()) : nullptr;
  if (g == nullptr) {
    std::fprintf(stderr, "%s: the app did not reach the home screen\n", k.name);
    return false;
  }
  DesktopDriver driver(*app);
  jr::bench::ScaleFigures f;
  std::string error;
  bool ok = jr::bench::measure_reply_and_drag(k, *g, driver, f, &error);
  if (ok) {
    for (int i = 0; i < 50; ++i) app->turn(app->now_ms() + 20);  // onto the joke view
    ok = jr::bench::measure_filters_and_search(k, *g, driver, f, &error);
  }
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", k.name, error.c_str());
    return false;
  }
  std::printf("%s\n", jr::bench::figures_line(k, f, "peak RSS").c_str());
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const ScaleCase*> chosen;
  for (const auto& k : jr::bench::kScaleCases) {
    bool wanted = argc <= 1;
    for (int i = 1; i < argc; ++i) wanted = wanted || std::string(argv[i]) == k.name;
    if (wanted) chosen.push_back(&k);
  }
  if (chosen.empty()) {
    std::fprintf(stderr, "bench_scale: no such case (1k 10k 100k 10k-tellers)\n");
    return 2;
  }
  std::printf(
      "case          jokes tellers (times in ms; goals: reply 60/500, filter 16/100, "
      "drag 4, RSS 55/120/50 MB)\n");
  std::fflush(stdout);
  bool ok = true;
  // JR_SCALE_IN_PROCESS=1: the cases run in this process, one after the other (for a memory
  // profiler that follows no fork; the peak RSS figures then add up).
  if (const char* e = std::getenv("JR_SCALE_IN_PROCESS"); e && std::string(e) == "1") {
    for (const ScaleCase* k : chosen) ok = run_case(*k) && ok;
    return ok ? 0 : 1;
  }
  for (const ScaleCase* k : chosen) {
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) _exit(run_case(*k) ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "bench_scale: the case %s failed\n", k->name);
      ok = false;
    }
  }
  return ok ? 0 : 1;
}

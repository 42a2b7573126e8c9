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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/core/grentu.h"
#include "platform/desktop/desktop_app.h"
#include "tests/e2e/e2e_server.h"

namespace {

using jr::platform::desktop::DesktopApp;
using Clock = std::chrono::steady_clock;

struct Case {
  const char* name;
  int jokes, tellers;
  // Goals in ms (0: none) and MB.
  double reply_goal, filter_goal, drag_goal, rss_goal;
};

const Case kCases[] = {
    {"1k", 1000, 100, 60, 16, 4, 55},
    {"10k", 10000, 100, 60, 16, 4, 55},
    {"100k", 100000, 100, 500, 100, 4, 120},
    {"10k-tellers", 1000, 10000, 60, 16, 4, 50},
};

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// A joke-list reply in the real layout: ids 1000 + i, half of them heard, a tenth voted.
std::string joke_list_reply(const char* kind, int n, int tellers) {
  std::string s = std::string(kind) + "|4711|" + std::to_string(n);
  s.reserve(static_cast<size_t>(n) * 110 + static_cast<size_t>(tellers) * 40 + 256);
  for (int i = 1; i <= n; ++i) {
    const std::string id = std::to_string(1000 + i);
    s += "|" + std::to_string(i) + "." + id + "|A title of joke " + std::to_string(i) + "|Teller " +
         std::to_string(i % 97) + "|1.15|backgr_2|2026-12-01|42|75|" + std::to_string(i % 7) + "|" +
         std::to_string(i % 23) + "|anonym" + std::to_string(i % 97) + "|111_222|0|38";
  }
  s += "|none||";
  for (int i = 1; i <= n; i += 2) s += std::to_string(1000 + i) + ",";
  s += "|";
  for (int i = 1; i <= n; i += 10) s += std::to_string(1000 + i) + ",";
  s += "|EN,120,FR,45,IT,30,PT_BR,20,PT_PT,10,RO,300,SP,15|http://127.0.0.1:8080/radio/live.mp3|";
  s += std::to_string(tellers);
  for (int j = 1; j <= tellers; ++j)
    s += "|Teller " + std::to_string(j) + "|anonym" + std::to_string(j) + "|80|30|12";
  s += "|1|2|5";
  return s;
}

// The floor: the reply's bytes split at "|" into views, and the heard ids put in a hash set
// and looked up once per joke.
double floor_ms(const std::string& reply) {
  const auto t0 = Clock::now();
  std::vector<std::string_view> fields;
  size_t from = 0;
  for (;;) {
    const size_t to = reply.find('|', from);
    fields.push_back(std::string_view(reply).substr(from, to - from));
    if (to == std::string::npos) break;
    from = to + 1;
  }
  const size_t n = std::stoul(std::string(fields.at(2)));
  std::string_view heard = fields.at(3 + 14 * n + 2);
  std::unordered_set<std::string_view> set;
  for (size_t a = 0; a < heard.size();) {
    size_t b = heard.find(',', a);
    if (b == std::string_view::npos) b = heard.size();
    set.insert(heard.substr(a, b - a));
    a = b + 1;
  }
  size_t hits = 0;
  for (size_t i = 1; i <= n; ++i) {
    std::string_view f = fields[3 + 14 * (i - 1)];
    hits += set.count(f.substr(f.find('.') + 1));
  }
  const double ms = ms_since(t0);
  if (hits == 0) std::fprintf(stderr, "floor: no heard id found\n");
  return ms;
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

// One case, in this (child) process; prints its line; false when a step failed.
bool run_case(const Case& k) {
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
  const double rss_home = peak_rss_mb();
  std::string reply = joke_list_reply("access", k.jokes, k.tellers);
  const double floor = floor_ms(reply);

  auto timed = [&](auto&& step) {
    const auto t0 = Clock::now();
    step();
    app->draw_frame();
    return ms_since(t0);
  };
  double handling_ms = 0;  // the reply's handling alone, without its frame
  const double reply_ms = timed([&] {
    const auto h0 = Clock::now();
    g->on_reply(std::move(reply));  // as the app hands on the body it received
    handling_ms = ms_since(h0);
  });
  const double rss_reply = peak_rss_mb();
  if (g->total_bancuri != k.jokes || g->total_users != k.tellers) {
    std::fprintf(stderr, "%s: the reply was not taken (%d jokes, %d tellers)\n", k.name,
                 g->total_bancuri, g->total_users);
    return false;
  }
  // The leaderboard drag: a move down the track and its frame, averaged over 50 moves.
  g->users_startDragging();
  double drag_total = 0;
  const int moves = 50;
  for (int m = 0; m < moves; ++m) {
    const double y = 180 + 230.0 * (m % 25) / 24;
    drag_total += timed([&] {
      if (g->drag_move) g->drag_move(300, y);
    });
  }
  if (g->drag_up) g->drag_up(300, 300);
  const double drag_ms = drag_total / moves;

  // The filters on the joke view: not heard on and off, best on and off. Onto the joke view
  // first, and one round of the four taps before the measured one (the first drawing of the
  // filter buttons' looks is no filter's cost).
  g->moveLeft();
  for (int i = 0; i < 50; ++i) app->turn(app->now_ms() + 20);
  g->onEarClick();
  g->onEarPushedClick();
  g->onScoreClick();
  g->onScorePushedClick();
  app->draw_frame();
  const double frame_ms = timed([] {});  // the joke view's frame alone: the taps' floor
  const double ear_on = timed([&] { g->onEarClick(); });
  const size_t not_heard = g->jokes.size();
  const double ear_off = timed([&] { g->onEarPushedClick(); });
  const double best_on = timed([&] { g->onScoreClick(); });
  const double best_off = timed([&] { g->onScorePushedClick(); });
  const double rss_filters = peak_rss_mb();
  if (not_heard != static_cast<size_t>(k.jokes - (k.jokes + 1) / 2) ||
      g->jokes.size() != static_cast<size_t>(k.jokes)) {
    std::fprintf(stderr, "%s: the not-heard filter left %zu of %d jokes\n", k.name, not_heard,
                 k.jokes);
    return false;
  }
  std::string search = joke_list_reply("search", k.jokes, 0);
  const double search_ms = timed([&] { g->on_reply(std::move(search)); });
  const double rss = peak_rss_mb();

  double worst_filter = std::max(std::max(ear_on, ear_off), std::max(best_on, best_off));
  const bool within = reply_ms <= k.reply_goal && worst_filter <= k.filter_goal &&
                      drag_ms <= k.drag_goal && rss <= k.rss_goal;
  std::printf(
      "%-12s %7d %6d | reply->frame %8.1f ms (handling %7.1f; floor %6.2f, %5.0fx) | not heard "
      "on/off %7.1f "
      "%7.1f | best on/off %7.1f %7.1f (a frame alone %5.1f) | search %7.1f | drag move+frame "
      "%6.2f | peak RSS %6.1f "
      "MB (home %5.1f, reply %5.1f, filters %5.1f) | %s\n",
      k.name, k.jokes, k.tellers, reply_ms, handling_ms, floor, reply_ms / std::max(floor, 1e-3),
      ear_on, ear_off, best_on, best_off, frame_ms, search_ms, drag_ms, rss, rss_home, rss_reply,
      rss_filters, within ? "within goals" : "OVER A GOAL");
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const Case*> chosen;
  for (const auto& k : kCases) {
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
    for (const Case* k : chosen) ok = run_case(*k) && ok;
    return ok ? 0 : 1;
  }
  for (const Case* k : chosen) {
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

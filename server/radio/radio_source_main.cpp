// jr-radio-source: feeds an Icecast mount the station's programme, paced at its bit rate, for
// ever. The programme is the given MP3 files (or a playlist's) in a loop, or, with none, the
// generated tune the server itself plays. The source password comes from a file or the
// environment, never from the command line (where every local user could read it). When the
// connection drops, it reconnects after a pause and carries on. With --metrics-port it serves
// its metrics for Prometheus at /metrics on loopback (or --metrics-host).
#include <shout/shout.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/http/http_core.h"
#include "server/metrics/icecast_listeners.h"
#include "server/metrics/source_metrics.h"
#include "server/radio/icecast_source.h"
#include "server/radio/radio_stream.h"

namespace {

const char* kUsage =
    "usage: jr-radio-source --icecast http://HOST:PORT/MOUNT [--password-file FILE] [--name NAME]\n"
    "                       [--playlist FILE] [--metrics-port N [--metrics-host 127.0.0.1]] [FILE.mp3 ...]\n"
    "  The source password is read from --password-file or JR_ICECAST_SOURCE_PASSWORD.\n"
    "  Without files it plays the generated station tune.\n";

// Set by the signal handlers and polled by the sending loops, the pauses and the listener thread.
std::atomic<bool> g_stop{false};
// Global because the sending loop, the listener thread and the metrics route all use it.
jr::server::SourceMetrics g_metrics;

// An empty file still counts as read, so callers that need content must test for it. When the file
// can't be opened, out keeps its old value.
bool read_file(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return true;
}

struct Options {
  jr::server::IcecastTarget target;
  std::string password, name = "Joke radio";
  std::vector<std::string> files;
  std::string metrics_host = "127.0.0.1";
  int metrics_port = -1;  // -1: no metrics; 0: any free port
};

// False makes main print the usage text and exit with 2. Files and the password are resolved only
// after the whole command line has been read, so the order of options doesn't matter.
bool read_options(int argc, char** argv, Options& o) {
  std::string url, password_file, playlist;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the argument after the option and moves i on, so the loop doesn't read that value as
    // an option or a file.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (a == "--icecast") {
      if (!value(url)) return false;
    } else if (a == "--password-file") {
      if (!value(password_file)) return false;
    } else if (a == "--name") {
      if (!value(o.name)) return false;
    } else if (a == "--playlist") {
      if (!value(playlist)) return false;
    } else if (a == "--metrics-host") {
      if (!value(o.metrics_host)) return false;
    } else if (a == "--metrics-port") {
      std::string port;
      // The digit and length checks come before stoi, which would throw on other text or on
      // overflow.
      if (!value(port) || port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
      o.metrics_port = std::stoi(port);
      if (o.metrics_port > 65535) return false;
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else {
      o.files.push_back(a);
    }
  }
  // Leaving out --icecast leaves url empty, which is refused here, so the option is mandatory.
  auto target = jr::server::parse_icecast_url(url);
  if (!target) {
    std::cerr << "jr-radio-source: --icecast needs an address like http://127.0.0.1:8000/live.mp3\n";
    return false;
  }
  o.target = *target;
  // A given password file wins over the environment. If it turns out empty, the environment isn't
  // consulted and the check below refuses to start.
  if (!password_file.empty()) {
    if (!read_file(password_file, o.password)) {
      std::cerr << "jr-radio-source: cannot read the password file\n";
      return false;
    }
    while (!o.password.empty() && (o.password.back() == '\n' || o.password.back() == '\r')) o.password.pop_back();
  } else if (const char* p = std::getenv("JR_ICECAST_SOURCE_PASSWORD")) {
    o.password = p;
  }
  if (o.password.empty()) {
    std::cerr << "jr-radio-source: no source password (--password-file or JR_ICECAST_SOURCE_PASSWORD)\n";
    return false;
  }
  if (!playlist.empty()) {
    std::string text;
    if (!read_file(playlist, text)) {
      std::cerr << "jr-radio-source: cannot read the playlist " << playlist << "\n";
      return false;
    }
    // Playlist entries go after the files named on the command line, wherever --playlist stood.
    for (auto& f : jr::server::parse_playlist(text)) o.files.push_back(f);
  }
  return true;
}

// One programme item: its bytes, read when its turn comes (files may change between rounds).
bool next_item(const Options& o, size_t index, std::string& data, const std::string& tune) {
  if (o.files.empty()) {
    data = tune;
    return true;
  }
  // The caller's index keeps growing and wraps here: with 3 files, index 4 is files[1].
  const std::string& path = o.files[index % o.files.size()];
  // An empty file is skipped like an unreadable one, as it would give play nothing to send or pace
  // itself by.
  if (!read_file(path, data) || data.empty()) {
    std::cerr << "jr-radio-source: skipping " << path << " (cannot read it)\n";
    return false;
  }
  return true;
}

// Sends the programme until the connection fails or a stop is asked for.
void play(shout_t* sh, const Options& o, const std::string& tune) {
  std::string data;
  // Counts failures in a row. With 3 files the first two are skipped at once, while the third and
  // each one after it waits a second, so the loop doesn't spin when nothing can be read.
  size_t unreadable = 0;
  for (size_t i = 0; !g_stop; ++i) {
    if (!next_item(o, i, data, tune)) {
      if (++unreadable >= o.files.size()) std::this_thread::sleep_for(std::chrono::seconds(1));
      continue;
    }
    unreadable = 0;
    // Small pieces let a stop take effect in the middle of a file. 10,000 bytes go out as 4096,
    // 4096 and 1808.
    for (size_t at = 0; at < data.size() && !g_stop; at += 4096) {
      size_t n = std::min<size_t>(4096, data.size() - at);
      if (shout_send(sh, reinterpret_cast<const unsigned char*>(data.data() + at), n) != SHOUTERR_SUCCESS) {
        std::cerr << "jr-radio-source: send failed: " << shout_get_error(sh) << "\n";
        g_metrics.send_failed();
        // The caller frees this connection and opens another; the next call starts again at the
        // first item.
        return;
      }
      g_metrics.sent(n);
      shout_sync(sh);  // waits until the stream's bit rate calls for more
    }
    // An item cut short by a stop isn't counted as played.
    if (!g_stop) g_metrics.item_played();
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!read_options(argc, argv, o)) {
    std::cerr << kUsage;
    return 2;
  }
  // Writing to a connection the server has closed would otherwise kill the process; ignored, it
  // comes back as a send error and leads to a reconnect.
  signal(SIGPIPE, SIG_IGN);
  // The handlers only set the flag; the loops notice it and main does the cleaning up.
  signal(SIGINT, [](int) { g_stop = true; });
  signal(SIGTERM, [](int) { g_stop = true; });
  // Built once, outside the reconnect loop, and only when there are no files to play.
  const std::string tune = o.files.empty() ? jr::server::make_radio_loop().mp3 : "";

  std::unique_ptr<jr::server::HttpCore> metrics_server;
  if (o.metrics_port >= 0) {
    jr::server::CoreOptions c;
    c.host = o.metrics_host;
    c.port = o.metrics_port;
    c.io_threads = 1;
    c.workers = 1;
    jr::server::RouteTable routes;
    routes.add("GET", "/metrics", jr::server::RunOn::io, [](const jr::server::HttpRequest&) {
      return jr::server::HttpReply::of(g_metrics.scrape(), "text/plain; version=0.0.4; charset=utf-8");
    });
    metrics_server = std::make_unique<jr::server::HttpCore>(c, std::move(routes), jr::server::RouteTable{}, nullptr);
    metrics_server->start();
    // The port is asked of the server because an option value of 0 leaves the choice to the
    // system.
    std::cerr << "jr-radio-source: metrics at http://" << o.metrics_host << ":" << metrics_server->port()
              << "/metrics\n";
  }
  // Icecast's own count of the mount's listeners, looked at every 5 s for the metrics.
  std::thread listener_watch;
  if (metrics_server) {
    // A separate thread keeps a slow status request from holding up the audio. It borrows o, so it
    // must be joined before main returns.
    listener_watch = std::thread([&o] {
      while (!g_stop) {
        auto status = jr::server::fetch_icecast_status(o.target.host, o.target.port);
        auto n = status ? jr::server::listeners_in_status(*status, o.target.mount) : std::nullopt;
        // -1 stands for an unknown count, when the status or the mount's figure can't be had.
        g_metrics.listeners(n ? *n : -1);
        // Five seconds in steps of 100 ms, so a stop is noticed quickly.
        for (int i = 0; i < 50 && !g_stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }

  // libshout must be initialised before its other calls, and shut down after the last handle is
  // freed.
  shout_init();
  while (!g_stop) {
    // Each attempt gets a new handle, freed below whether or not the connection opened.
    shout_t* sh = shout_new();
    shout_set_host(sh, o.target.host.c_str());
    shout_set_port(sh, static_cast<unsigned short>(o.target.port));
    shout_set_mount(sh, o.target.mount.c_str());
    shout_set_user(sh, "source");
    shout_set_password(sh, o.password.c_str());
    shout_set_protocol(sh, SHOUT_PROTOCOL_HTTP);
    shout_set_content_format(sh, SHOUT_FORMAT_MP3, SHOUT_USAGE_AUDIO, nullptr);
    shout_set_tls(sh, SHOUT_TLS_DISABLED);
    shout_set_meta(sh, SHOUT_META_NAME, o.name.c_str());
    shout_set_agent(sh, "jr-radio-source");
    if (shout_open(sh) == SHOUTERR_SUCCESS) {
      std::cerr << "jr-radio-source: on air at http://" << o.target.host << ":" << o.target.port << o.target.mount
                << "\n";
      // The gauge is up only while play runs, which returns on a failed send or a stop.
      g_metrics.on_air(true);
      play(sh, o, tune);
      g_metrics.on_air(false);
      shout_close(sh);
    } else {
      std::cerr << "jr-radio-source: cannot connect: " << shout_get_error(sh) << "\n";
      g_metrics.connect_failed();
    }
    shout_free(sh);
    // A one-second pause before the next attempt, cut short by a stop.
    for (int i = 0; i < 10 && !g_stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  shout_shutdown();
  // Destroying a thread that is still joinable would end the program. The join may wait for a
  // status request under way.
  if (listener_watch.joinable()) listener_watch.join();
  if (metrics_server) metrics_server->stop();
  return 0;
}

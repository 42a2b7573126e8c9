// The routing table and server life (see http_server.h). Handlers stay thin: they read the
// request, call the protocol, upload, media or Graph code, and return the reply. Routes that
// touch the database run on the core's workers; the rest answer on the event loop, and so does a
// returning installation's access when it reads at once and has nothing to write.
#include "server/http_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "server/base/editions.h"
#include "server/base/text_fields.h"
#include "server/desk/charts.h"
#include "server/desk/desk.h"
#include "server/desk/desk_access.h"
#include "server/desk/listener_history.h"
#include "server/graph/graph_standin.h"
#include "server/graph/pictures.h"
#include "server/http/client_address.h"
#include "server/http/http_core.h"
#include "server/http/idempotency.h"
#include "server/http/web_app_files.h"
#include "server/media/file_cache.h"
#include "server/metrics/request_command.h"
#include "server/metrics/request_log.h"
#include "server/metrics/server_metrics.h"
#include "server/radio/radio_player.h"
#include "server/radio/radio_stream.h"
#include "server/storage/open_storage.h"

namespace jr::server {

namespace {

// Answers HTTP requests by building two route tables, one for the plain port and one for TLS,
// whose handlers all work on a single Impl. The core matches a path, hands its captured parts over
// in req.matches, and the handler turns them into an HttpReply. start() has to create and bind the
// core before the real ports, the stream address and the radio player can be set. Log lines and
// failure messages share one mutex, so text from different threads does not mix on stderr.
constexpr const char* kHtml = "text/html; charset=utf-8";
// The alternation is a capture group: a route built on it finds the edition in req.matches[1] and
// its own groups from index 2 on.
const std::string kEd = "/(ro|en|fr|it|pt|sp)";

// Both strings go in without HTML escaping, so callers must pass fixed text or a value the route
// pattern has already limited, such as the edition code.
std::string html_page(const std::string& title, const std::string& body) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" + title +
         "</h1><p>" + body + "</p></body></html>";
}

HttpReply graph_reply(const GraphReply& g) {
  return HttpReply::of(g.body, "application/json", g.status);
}

}  // namespace

struct JokeServer::Impl {
  ServeOptions options;
  std::unique_ptr<Storage> owned_storage;
  Storage& storage;
  MediaStore media;
  Protocol protocol;
  RadioLoop radio = make_radio_loop();
  std::unique_ptr<WebAppFiles> web_app;
  std::string anonymous_picture = anonymous_picture_jpeg();
  FileCache files{64 * 1024 * 1024};
  std::unique_ptr<HttpCore> core;
  std::shared_ptr<RadioPlayer> radio_player;
  IdempotencyCache once;  // a POST's repeat with the same Idempotency-Key gets the first answer
  std::function<size_t()> core_connections;
  ListenerHistory listener_history;
  std::unique_ptr<net::steady_timer> sampler;
  Desk desk;
  ServerMetrics metrics;
  std::atomic<uint64_t> reconnects_scraped{0};  // the storage's reconnects the metrics have
  int port = 0, tls_port = 0;

  explicit Impl(ServeOptions o)
      : options(std::move(o)),
        owned_storage(open_storage(options.db_path, options.db_through_pooler)),
        storage(*owned_storage),
        media(options.media_dir),
        protocol(storage, media, options.settings),
        desk(storage, media, desk_options()) {
    if (!options.web_app_dir.empty()) web_app = std::make_unique<WebAppFiles>(options.web_app_dir);
  }

  // The fronts whose word on the client counts: the trusted addresses, and the front's socket
  // (its requests' peer is kFrontPeer, which no TCP peer can be).
  std::vector<std::string> fronts() const {
    std::vector<std::string> f = options.trusted_proxies;
    if (!options.front_socket.empty() || !options.front_secure_socket.empty()) f.emplace_back(kFrontPeer);
    return f;
  }

  DeskOptions desk_options() {
    DeskOptions d;
    d.trusted_proxies = fronts();
    d.clock = options.settings.clock;
    d.charts = [this] { return station_charts(); };
    return d;
  }

  int64_t radio_listeners() const {
    return radio_player ? static_cast<int64_t>(radio_player->broadcast()->listeners()) : 0;
  }

  // Every minute, the live radio's listeners into the desk's day of history.
  void sample_listeners() {
    listener_history.sample(protocol.now(), radio_listeners());
    sampler->expires_after(std::chrono::minutes(1));
    sampler->async_wait([this](const boost::system::error_code& ec) {
      if (!ec) sample_listeners();
    });
  }

  // The desk's pictures: listeners over the last day, jokes published and heard per day.
  std::string station_charts() {
    int64_t now = protocol.now(), today = now / 86400;
    auto days = last_days(storage.daily_counts((today - 13) * 86400), today, 14);
    std::vector<Bar> published, heard;
    for (const auto& d : days) {
      published.push_back({day_label(d.day), static_cast<double>(d.published)});
      heard.push_back({day_label(d.day), static_cast<double>(d.heard)});
    }
    listener_history.sample(now, radio_listeners());
    return line_chart_svg("Radio listeners on this server, last 24 hours", listener_history.last_day(now), "24 h ago",
                          "now") +
           bar_chart_svg("Jokes published per day", published) + bar_chart_svg("Jokes heard per day", heard);
  }

  HttpReply request_channel(const HttpRequest& req) {
    // The plain GET and the probe uploads carry no command: answered at once.
    if (!req.has_param("params")) return HttpReply::text("ok");
    std::string params = req.param("params");
    try {
      RequestForm form{params,
                       req.param("fb_response"),
                       req.param("main_session_id"),
                       req.param("platform"),
                       req.param("version"),
                       req.param("country"),
                       peer(req)};
      HttpReply reply;
      reply.body = protocol.handle(form, req.body);
      return reply;
    } catch (const std::exception& e) {
      metrics.database_error();
      write_log_line(json_event_line(unix_ms(), "error", std::string("request failed: ") + e.what()));
      return HttpReply::text("db_error");
    }
  }

  // The access of a returning installation with nothing to write, answered on the I/O thread;
  // anything else (and a POST naming an Idempotency-Key, which the worker's wrapper keeps) goes
  // to request_channel on a worker.
  std::optional<HttpReply> request_at_once(const HttpRequest& req) {
    if (!req.has_param("params") || !req.header("Idempotency-Key").empty()) return std::nullopt;
    RequestForm form{req.param("params"),
                     req.param("fb_response"),
                     req.param("main_session_id"),
                     req.param("platform"),
                     req.param("version"),
                     req.param("country"),
                     peer(req)};
    auto body = protocol.handle_at_once(form);
    if (!body) return std::nullopt;
    HttpReply reply;
    reply.body = std::move(*body);
    return reply;
  }

  static int64_t unix_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  // After each reply: the metrics always, the JSON log line unless --quiet.
  void after_reply(const char* channel, const HttpRequest& req, int status) {
    std::string command = request_command(req.path, req.param("params"));
    double seconds = req.received == std::chrono::steady_clock::time_point{}
                         ? 0
                         : std::chrono::duration<double>(std::chrono::steady_clock::now() - req.received).count();
    metrics.request(command, status, seconds);
    if (command == "click_report" && status == 200) metrics.report_counted();
    if (!options.log_requests) return;
    LogEntry e;
    e.time_ms = unix_ms();
    e.level = status >= 500 ? "error" : "info";
    e.request_id = request_id(from_front(req) ? req.header("X-Request-Id") : "");
    e.channel = channel;
    e.method = req.method;
    e.path = req.path;
    e.command = command;
    e.status = status;
    e.duration_ms = seconds * 1000;
    e.client = req.method == "-" ? "-" : peer(req);
    e.edition = clean_field(req.param("country"), 6);
    write_log_line(json_log_line(e));
  }

  // /metrics: this machine and the fronts, or anyone with the token from the settings.
  HttpReply metrics_page(const HttpRequest& req, bool tls) {
    Arrival a{tls, req.remote_addr, req.header("X-Forwarded-For"), req.header("X-Forwarded-Proto")};
    if (!metrics_allowed(a, fronts(), req.header("Authorization"), options.metrics_token))
      return HttpReply::text("", 403);
    ServerGauges g;
    g.connections = core_connections ? static_cast<double>(core_connections()) : 0;
    if (radio_player) g.radio_listeners = static_cast<double>(radio_player->broadcast()->listeners());
    g.cache_rebuilds = static_cast<double>(protocol.cache_rebuilds());
    // The storage counts its reconnects; the counter gets what came since the last scrape.
    const uint64_t reconnects = storage.reconnects();
    if (const uint64_t before = reconnects_scraped.exchange(reconnects); reconnects > before)
      metrics.database_reconnect(static_cast<double>(reconnects - before));
    try {
      g.uploads_held = static_cast<double>(storage.by_status(JokeStatus::pending).size());
      g.jokes_hidden = static_cast<double>(storage.by_status(JokeStatus::hidden).size());
    } catch (const std::exception&) {
      g.database_up = 0;
      metrics.database_error();
    }
    g.held_bytes = static_cast<double>(media.held_bytes());
    return HttpReply::of(metrics.scrape(g), "text/plain; version=0.0.4; charset=utf-8");
  }

  // Whether the request came from a front: through its socket, or from a trusted address with
  // the front's key (a forged header from another process on the front's host lacks the key).
  bool from_front(const HttpRequest& req) const {
    if (req.via_front) return true;
    const auto& t = options.trusted_proxies;
    return std::find(t.begin(), t.end(), req.remote_addr) != t.end() &&
           front_key_matches(req.header("X-Front-Key"), options.front_key);
  }

  std::string peer(const HttpRequest& req) const {
    return client_address(req.remote_addr, from_front(req) ? req.header("X-Forwarded-For") : "", fronts());
  }

  HttpReply joke_audio(const HttpRequest& req) {
    // Group 1 is the edition and group 2 the id. The route allows at most 18 digits, which always
    // fits in an int64_t.
    auto id = parse_id(req.matches[2]);
    // Only the published path is tried, so a recording that is still held gets the same empty 404
    // as an unknown id.
    auto data = id ? files.get(media.published_path(req.matches[1], *id)) : nullptr;
    if (!data) return HttpReply::text("", 404);
    HttpReply r;
    r.content_type = "audio/mpeg";
    r.body.add(std::move(data));
    return r;
  }

  HttpReply live_radio() {
    // There is no player before start() or after stop(), and an empty loop leaves nothing to play;
    // both give 503.
    if (!radio_player || radio.mp3.empty()) return HttpReply::text("", 503);
    HttpReply r;
    r.content_type = "audio/mpeg";
    r.headers.emplace_back("Cache-Control", "no-cache");
    // No body is set: the reply carries the player's broadcast as a stream instead.
    r.stream = radio_player->broadcast();
    return r;
  }

  // The app's routes, on both ports: a phone's browser gives the microphone only to a secure
  // page, and that page may talk only to its own origin.
  void routes(RouteTable& t) {
    auto channel = [this](const HttpRequest& req) { return request_channel(req); };
    auto at_once = [this](const HttpRequest& req) { return request_at_once(req); };
    t.add("GET", kEd + R"(/req\.php)", RunOn::worker, channel, RouteTable::kSmallBody, at_once);
    t.add("POST", kEd + R"(/req\.php)", RunOn::worker, once.wrap(channel), RouteTable::kLargeBody, at_once);  // uploads
    // Joke audio: the id is digits only; anything else falls through to 404.
    t.add("GET", kEd + R"(/data/([0-9]{1,18})\.mp3)", RunOn::io,
          [this](const HttpRequest& req) { return joke_audio(req); });
    t.add("GET", kEd + R"(/png/anonym\.jpg)", RunOn::io,
          [this](const HttpRequest&) { return HttpReply::of(anonymous_picture, "image/jpeg"); });
    t.add("GET", kEd + "/?", RunOn::io, [](const HttpRequest& req) {
      return HttpReply::of(html_page("Joke radio", "Open this edition in the app: /" + req.matches[1] + "/"), kHtml);
    });
    // For the front and the supervisor: 200 "ok" while the database answers, 503 "db_error" while
    // it does not (a worker asks it one statement; the pool reopens its links meanwhile).
    t.add("GET", "/health", RunOn::worker, [this](const HttpRequest&) {
      return storage.healthy() ? HttpReply::text("ok") : HttpReply::text("db_error", 503);
    });
    t.add("GET", R"(/radio/live\.mp3)", RunOn::io, [this](const HttpRequest&) { return live_radio(); });
    t.add("POST", "/graph/local/login", RunOn::worker, once.wrap([this](const HttpRequest& req) {
      return graph_reply(graph_local_login(storage, req.param("name"), req.param("secret")));
    }));
    t.add("GET", R"(/graph/(v[0-9.]+/)?me)", RunOn::worker, [this](const HttpRequest& req) {
      // The token in a header, as the app sends it; the query form is what Graph clients also use.
      std::string token = bearer_token(req.header("Authorization"));
      if (token.empty()) token = req.param("access_token");
      return graph_reply(graph_me(storage, token, req.param("fields")));
    });
    t.add("GET", R"(/graph/(v[0-9.]+/)?([0-9]{1,20})/picture)", RunOn::worker,
          [](const HttpRequest& req) { return HttpReply::of(profile_picture_jpeg(req.matches[2]), "image/jpeg"); });
    t.add("GET", R"(/fb/.*)", RunOn::io, [](const HttpRequest&) {
      return HttpReply::of(html_page("Local Facebook stand-in", "Likes and pages are not kept by the local server."),
                           kHtml);
    });
    web_app_routes(t);
  }

  // The web app at /app/ (when a folder is given): the same origin as req.php, as browsers need.
  void web_app_routes(RouteTable& t) {
    if (!web_app) return;
    t.add("GET", "/app", RunOn::io, [](const HttpRequest&) {
      HttpReply r = HttpReply::text("", 302);
      r.headers.emplace_back("Location", "/app/");
      return r;
    });
    // On a worker: the first request for a file reads and compresses it.
    t.add("GET", R"(/app(/.*))", RunOn::worker, [this](const HttpRequest& req) {
      WebAppReply w = web_app->get(req.matches[1], req.header("Accept-Encoding"), req.header("If-None-Match"));
      HttpReply r;
      r.status = w.status;
      if (w.body) r.body.add(std::move(w.body));  // the cached bytes, shared, not copied
      for (auto& [name, value] : w.headers) {
        if (name == "Content-Type")
          r.content_type = value;
        else
          r.headers.emplace_back(name, value);
      }
      return r;
    });
  }

  // The operator's addresses: the desk and the metrics.
  void operator_routes(RouteTable& t, bool tls) {
    desk.add_routes(t, tls);
    t.add("GET", "/metrics", RunOn::worker, [this, tls](const HttpRequest& req) { return metrics_page(req, tls); });
  }

  RouteTable plain_routes() {
    RouteTable t;
    routes(t);
    operator_routes(t, false);
    return t;
  }

  RouteTable secure_routes() {
    RouteTable t;
    routes(t);
    operator_routes(t, true);
    t.add("POST", R"(/en\.php)", RunOn::worker, once.wrap([this](const HttpRequest& req) {
      return HttpReply::text(protocol.handle_secure(req.param("fb_response"), req.param("session_id"), peer(req)));
    }));
    return t;
  }
};

JokeServer::JokeServer(ServeOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// The handlers point into Impl, so the core must be stopped before Impl is destroyed.
JokeServer::~JokeServer() {
  stop();
}

void JokeServer::start() {
  Impl& m = *impl_;
  if (m.core) return;
  CoreOptions c;
  c.host = m.options.host;
  c.port = m.options.port;
  c.tls_port = m.options.tls_port;
  c.cert_file = m.options.cert_file;
  c.key_file = m.options.key_file;
  c.front_socket = m.options.front_socket;
  c.front_secure_socket = m.options.front_secure_socket;
  c.workers = m.options.threads;
  c.io_threads = m.options.io_threads;
  c.max_connections = m.options.max_connections;
  c.max_connections_per_address = m.options.max_connections_per_address;
  c.uncapped_addresses = m.options.trusted_proxies;
  c.idle_timeout = m.options.idle_timeout;
  c.header_timeout = m.options.header_timeout;
  c.body_timeout = m.options.body_timeout;
  RequestLog log = [&m](const char* channel, const HttpRequest& req, int status) {
    m.after_reply(channel, req, status);
  };
  auto core = std::make_unique<HttpCore>(c, m.plain_routes(), m.secure_routes(), log);
  core->bind();
  m.port = core->port();
  m.tls_port = core->tls_port();
  std::string host = m.options.host == "0.0.0.0" ? "127.0.0.1" : m.options.host;
  m.protocol.set_stream_url(m.options.radio_url.empty()
                                ? "http://" + host + ":" + std::to_string(m.port) + "/radio/live.mp3"
                                : m.options.radio_url);
  m.radio_player = std::make_shared<RadioPlayer>(core->io(), m.radio);
  m.radio_player->start();
  HttpCore* raw = core.get();
  m.core_connections = [raw] { return raw->connections(); };
  m.sampler = std::make_unique<net::steady_timer>(core->io());
  m.sample_listeners();
  core->run();
  m.core = std::move(core);
}

void JokeServer::stop() {
  Impl& m = *impl_;
  if (!m.core) return;
  m.core->stop();
  m.sampler.reset();
  m.core_connections = nullptr;
  m.radio_player.reset();
  m.core.reset();
}

int JokeServer::port() const {
  return impl_->port;
}
int JokeServer::tls_port() const {
  return impl_->tls_port;
}
// Gives the plain port on loopback whatever options.host says; before start() the port in it is 0.
std::string JokeServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}
Storage& JokeServer::storage() {
  return impl_->storage;
}
MediaStore& JokeServer::media() {
  return impl_->media;
}

std::unique_ptr<JokeServer> start_for_test(const std::string& db_path, const std::string& media_dir,
                                           const std::string& cert_file, const std::string& key_file, bool log_requests,
                                           ServerSettings settings) {
  ServeOptions o;
  // Port 0 lets several test servers run side by side without clashing; the host keeps its
  // loopback default.
  o.port = 0;
  o.tls_port = 0;
  o.db_path = db_path;
  o.media_dir = media_dir;
  o.cert_file = cert_file;
  o.key_file = key_file;
  o.threads = 4;
  o.log_requests = log_requests;
  o.settings = std::move(settings);
  auto s = std::make_unique<JokeServer>(std::move(o));
  s->start();
  return s;
}

}  // namespace jr::server

// The routing table and server life (see http_server.h). Handlers stay thin: they read the
// request, call the protocol, upload, media or Graph code, and return the reply. Routes that
// touch the database run on the core's workers; the rest answer on the event loop.
#include "server/http_server.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include "server/base/editions.h"
#include "server/base/text_fields.h"
#include "server/graph/graph_standin.h"
#include "server/graph/pictures.h"
#include "server/http/client_address.h"
#include "server/http/http_core.h"
#include "server/http/idempotency.h"
#include "server/http/web_app_files.h"
#include "server/media/file_cache.h"
#include "server/protocol/upload_handler.h"
#include "server/radio/radio_player.h"
#include "server/radio/radio_stream.h"
#include "server/storage/open_storage.h"

namespace jr::server {

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
const std::string kEd = "/(ro|en|fr|it|pt|sp)";

// The command name only (never its fields), safe to print.
std::string command_name(const HttpRequest& req) {
  if (!req.has_param("params")) return "-";
  std::string p = req.param("params");
  std::string name;
  for (char c : p) {
    if (c == '|' || name.size() >= 24) break;
    name.push_back((c >= 'a' && c <= 'z') || c == '_' ? c : '?');
  }
  return name.empty() ? "-" : name;
}

std::mutex g_log_mutex;

void log_line(const char* channel, const HttpRequest& req, int status) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
  // The path without its query: queries carry identity strings and tokens.
  std::string path = req.path.substr(0, 120);
  for (char& c : path)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  std::string edition = clean_field(req.param("country"), 6);
  std::lock_guard lock(g_log_mutex);
  std::fprintf(stderr, "%s %s %s %s %d cmd=%s edition=%s\n", when, channel, req.method.c_str(), path.c_str(), status,
               command_name(req).c_str(), edition.empty() ? "-" : edition.c_str());
}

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
  UploadHandler uploads;
  RadioLoop radio = make_radio_loop();
  std::unique_ptr<WebAppFiles> web_app;
  std::string anonymous_picture = anonymous_picture_jpeg();
  FileCache files{64 * 1024 * 1024};
  std::unique_ptr<HttpCore> core;
  std::shared_ptr<RadioPlayer> radio_player;
  IdempotencyCache once;  // a POST's repeat with the same Idempotency-Key gets the first answer
  int port = 0, tls_port = 0;

  explicit Impl(ServeOptions o)
      : options(std::move(o)),
        owned_storage(open_storage(options.db_path)),
        storage(*owned_storage),
        media(options.media_dir),
        protocol(storage, media, options.settings),
        uploads(storage, media, protocol) {
    if (!options.web_app_dir.empty()) web_app = std::make_unique<WebAppFiles>(options.web_app_dir);
  }

  HttpReply request_channel(const HttpRequest& req) {
    // The plain GET and the probe uploads carry no command: answered at once.
    if (!req.has_param("params")) return HttpReply::text("ok");
    std::string params = req.param("params");
    try {
      if (params.rfind("trimite", 0) == 0 && (params.size() == 7 || params[7] == '|'))
        return HttpReply::text(uploads.handle(params, req.body, peer(req)));
      RequestForm form{params,
                       req.param("fb_response"),
                       req.param("main_session_id"),
                       req.param("platform"),
                       req.param("version"),
                       req.param("country"),
                       peer(req)};
      HttpReply reply;
      reply.body = protocol.handle(form);
      return reply;
    } catch (const std::exception& e) {
      std::lock_guard lock(g_log_mutex);
      std::fprintf(stderr, "joke-server: request failed: %s\n", e.what());
      return HttpReply::text("db_error");
    }
  }

  std::string peer(const HttpRequest& req) const {
    // A forged header from another process on the front's host lacks the front's key.
    const bool from_front = front_key_matches(req.header("X-Front-Key"), options.front_key);
    return client_address(req.remote_addr, from_front ? req.header("X-Forwarded-For") : "", options.trusted_proxies);
  }

  HttpReply joke_audio(const HttpRequest& req) {
    auto id = parse_id(req.matches[2]);
    auto data = id ? files.get(media.published_path(req.matches[1], *id)) : nullptr;
    if (!data) return HttpReply::text("", 404);
    HttpReply r;
    r.content_type = "audio/mpeg";
    r.body.add(std::move(data));
    return r;
  }

  HttpReply live_radio() {
    if (!radio_player || radio.mp3.empty()) return HttpReply::text("", 503);
    HttpReply r;
    r.content_type = "audio/mpeg";
    r.headers.emplace_back("Cache-Control", "no-cache");
    r.stream = radio_player->broadcast();
    return r;
  }

  // The app's routes, on both ports: a phone's browser gives the microphone only to a secure
  // page, and that page may talk only to its own origin.
  void routes(RouteTable& t) {
    auto channel = [this](const HttpRequest& req) { return request_channel(req); };
    t.add("GET", kEd + R"(/req\.php)", RunOn::worker, channel);
    t.add("POST", kEd + R"(/req\.php)", RunOn::worker, once.wrap(channel), RouteTable::kLargeBody);  // uploads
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

  RouteTable plain_routes() {
    RouteTable t;
    routes(t);
    return t;
  }

  RouteTable secure_routes() {
    RouteTable t;
    routes(t);
    t.add("POST", R"(/en\.php)", RunOn::worker, once.wrap([this](const HttpRequest& req) {
      return HttpReply::text(protocol.handle_secure(req.param("fb_response"), req.param("session_id"), peer(req)));
    }));
    return t;
  }
};

JokeServer::JokeServer(ServeOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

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
  c.workers = m.options.threads;
  c.io_threads = m.options.io_threads;
  c.max_connections = m.options.max_connections;
  c.max_connections_per_address = m.options.max_connections_per_address;
  c.uncapped_addresses = m.options.trusted_proxies;
  c.idle_timeout = m.options.idle_timeout;
  c.header_timeout = m.options.header_timeout;
  c.body_timeout = m.options.body_timeout;
  RequestLog log;
  if (m.options.log_requests) log = log_line;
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
  core->run();
  m.core = std::move(core);
}

void JokeServer::stop() {
  Impl& m = *impl_;
  if (!m.core) return;
  m.core->stop();
  m.radio_player.reset();
  m.core.reset();
}

int JokeServer::port() const {
  return impl_->port;
}
int JokeServer::tls_port() const {
  return impl_->tls_port;
}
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

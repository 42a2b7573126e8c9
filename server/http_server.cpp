// Routes and server life (see http_server.h). Handlers stay thin: they read the request, call
// the protocol, upload, media or Graph code, and write the reply.
#include "server/http_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "server/client_address.h"
#include "server/editions.h"
#include "server/file_cache.h"
#include "server/graph_standin.h"
#include "server/open_storage.h"
#include "server/pictures.h"
#include "server/radio_stream.h"
#include "server/request_admission.h"
#include "server/text_fields.h"
#include "server/upload_handler.h"
#include "server/web_app_files.h"

namespace jr::server {

namespace {

constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kEditionGroup = "(ro|en|fr|it|pt|sp)";
constexpr size_t kMaxBody = 17 * 1024 * 1024;  // a compressed three-minute take, with room

// The command name only (never its fields), safe to print.
std::string command_name(const httplib::Request& req) {
  if (!req.has_param("params")) return "-";
  std::string p = req.get_param_value("params");
  std::string name;
  for (char c : p) {
    if (c == '|' || name.size() >= 24) break;
    name.push_back((c >= 'a' && c <= 'z') || c == '_' ? c : '?');
  }
  return name.empty() ? "-" : name;
}

std::mutex g_log_mutex;

void log_line(const char* channel, const httplib::Request& req, const httplib::Response& res) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
  // The path without its query: queries carry identity strings and tokens.
  std::string path = req.path.substr(0, 120);
  for (char& c : path)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  std::string edition = clean_field(req.get_param_value("country"), 6);
  std::lock_guard lock(g_log_mutex);
  std::fprintf(stderr, "%s %s %s %s %d cmd=%s edition=%s\n", when, channel, req.method.c_str(), path.c_str(),
               res.status, command_name(req).c_str(), edition.empty() ? "-" : edition.c_str());
}

std::string html_page(const std::string& title, const std::string& body) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" + title +
         "</h1><p>" + body + "</p></body></html>";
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
  httplib::Server http;
  std::unique_ptr<httplib::SSLServer> https;
  std::thread http_thread, https_thread;
  std::atomic<bool> stopping{false};
  int port = 0, tls_port = 0;
  bool started = false;

  explicit Impl(ServeOptions o)
      : options(std::move(o)),
        owned_storage(open_storage(options.db_path)),
        storage(*owned_storage),
        media(options.media_dir),
        protocol(storage, media, options.settings),
        uploads(storage, media, protocol) {
    if (!options.web_app_dir.empty()) web_app = std::make_unique<WebAppFiles>(options.web_app_dir);
  }

  void configure(httplib::Server& s, const char* channel) {
    int threads = options.threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    s.set_payload_max_length(kMaxBody);
    s.set_keep_alive_max_count(10000);
    s.set_tcp_nodelay(true);  // replies are written in pieces; do not wait for ACKs between them
    s.set_read_timeout(30, 0);
    if (options.log_requests)
      s.set_logger(
          [channel](const httplib::Request& req, const httplib::Response& res) { log_line(channel, req, res); });
    // Runs before the body is read: a refused request never has its body taken in.
    s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
      for (const auto& [name, value] : req.headers) {
        Admission a = admit_header(name, value);
        if (!a.admitted) {
          res.status = a.status;
          res.set_header("Connection", "close");
          res.set_content(std::string(a.reason), kText);
          return httplib::Server::HandlerResponse::Handled;
        }
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      res.status = 500;
      res.set_content("db_error", kText);
    });
  }

  void reply(httplib::Response& res, const std::function<std::string()>& make) {
    try {
      res.set_content(make(), kText);
    } catch (const std::exception& e) {
      std::lock_guard lock(g_log_mutex);
      std::fprintf(stderr, "joke-server: request failed: %s\n", e.what());
      res.set_content("db_error", kText);
    }
  }

  void request_channel(const httplib::Request& req, httplib::Response& res) {
    // The plain GET and the probe uploads carry no command: answered at once.
    if (!req.has_param("params")) {
      res.set_content("ok", kText);
      return;
    }
    std::string params = req.get_param_value("params");
    reply(res, [&] {
      if (params.rfind("trimite", 0) == 0 && (params.size() == 7 || params[7] == '|'))
        return uploads.handle(params, req.body, peer(req));
      RequestForm form{params,
                       req.get_param_value("fb_response"),
                       req.get_param_value("main_session_id"),
                       req.get_param_value("platform"),
                       req.get_param_value("version"),
                       req.get_param_value("country"),
                       peer(req)};
      return protocol.handle(form);
    });
  }

  std::string peer(const httplib::Request& req) const {
    return client_address(req.remote_addr, req.get_header_value("X-Forwarded-For"), options.trusted_proxies);
  }

  void radio_stream(httplib::Response& res) {
    if (radio.mp3.empty()) {
      res.status = 503;
      return;
    }
    auto start = std::chrono::steady_clock::now();
    auto sent = std::make_shared<uint64_t>(0);
    res.set_header("Cache-Control", "no-cache");
    res.set_chunked_content_provider("audio/mpeg", [this, start, sent](size_t, httplib::DataSink& sink) {
      const std::string& loop = radio.mp3;
      while (!stopping.load()) {
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        uint64_t due = radio_bytes_due(static_cast<uint64_t>(elapsed.count()), radio.kbps, 2000);
        if (*sent < due) {
          size_t offset = static_cast<size_t>(*sent % loop.size());
          size_t n = std::min<uint64_t>({due - *sent, 16384, loop.size() - offset});
          if (!sink.write(loop.data() + offset, n)) return false;
          *sent += n;
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      return false;
    });
  }

  void routes(httplib::Server& s) {
    const std::string ed = kEditionGroup;
    s.Get("/" + ed + R"(/req\.php)",
          [this](const httplib::Request& req, httplib::Response& res) { request_channel(req, res); });
    s.Post("/" + ed + R"(/req\.php)",
           [this](const httplib::Request& req, httplib::Response& res) { request_channel(req, res); });
    // Joke audio: the id is digits only; anything else falls through to 404.
    s.Get("/" + ed + R"(/data/([0-9]{1,18})\.mp3)", [this](const httplib::Request& req, httplib::Response& res) {
      auto id = parse_id(req.matches[2].str());
      auto data = id ? files.get(media.published_path(req.matches[1].str(), *id)) : nullptr;
      if (!data) {
        res.status = 404;
        return;
      }
      res.set_content(*data, "audio/mpeg");
    });
    s.Get("/" + ed + R"(/png/anonym\.jpg)", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(anonymous_picture, "image/jpeg");
    });
    s.Get("/" + ed + "/?", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(html_page("Joke radio", "Open this edition in the app: /" + req.matches[1].str() + "/"),
                      "text/html; charset=utf-8");
    });
    s.Get(R"(/radio/live\.mp3)", [this](const httplib::Request&, httplib::Response& res) { radio_stream(res); });

    s.Post("/graph/local/login", [this](const httplib::Request& req, httplib::Response& res) {
      reply(res, [&] {
        GraphReply g = graph_local_login(storage, req.get_param_value("name"), req.get_param_value("secret"));
        res.status = g.status;
        return g.body;
      });
      res.set_header("Content-Type", "application/json");
    });
    s.Get(R"(/graph/(v[0-9.]+/)?me)", [this](const httplib::Request& req, httplib::Response& res) {
      reply(res, [&] {
        // The token in a header, as the app sends it; the query form is what Graph clients also use.
        std::string token = bearer_token(req.get_header_value("Authorization"));
        if (token.empty()) token = req.get_param_value("access_token");
        GraphReply g = graph_me(storage, token, req.get_param_value("fields"));
        res.status = g.status;
        return g.body;
      });
      res.set_header("Content-Type", "application/json");
    });
    s.Get(R"(/graph/(v[0-9.]+/)?([0-9]{1,20})/picture)", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(profile_picture_jpeg(req.matches[2].str()), "image/jpeg");
    });
    s.Get(R"(/fb/.*)", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(html_page("Local Facebook stand-in", "Likes and pages are not kept by the local server."),
                      "text/html; charset=utf-8");
    });
  }

  // The web app at /app/ (when a folder is given): the same origin as req.php, as browsers need.
  void web_app_routes(httplib::Server& s) {
    if (!web_app) return;
    s.Get("/app", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/app/"); });
    s.Get(R"(/app(/.*))", [this](const httplib::Request& req, httplib::Response& res) {
      WebAppReply r = web_app->get(req.matches[1].str(), req.get_header_value("Accept-Encoding"),
                                   req.get_header_value("If-None-Match"));
      res.status = r.status;
      for (const auto& [name, value] : r.headers)
        if (name != "Content-Type") res.set_header(name, value);
      if (r.status == 200) res.set_content(std::move(r.body), r.headers["Content-Type"]);
    });
  }

  void secure_routes(httplib::Server& s) {
    s.Post(R"(/en\.php)", [this](const httplib::Request& req, httplib::Response& res) {
      reply(res, [&] {
        return protocol.handle_secure(req.get_param_value("fb_response"), req.get_param_value("session_id"), peer(req));
      });
    });
  }
};

JokeServer::JokeServer(ServeOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

JokeServer::~JokeServer() {
  stop();
}

namespace {
int bind_port(httplib::Server& s, const std::string& host, int port) {
  if (port == 0) return s.bind_to_any_port(host);
  return s.bind_to_port(host, port) ? port : -1;
}
void wait_running(httplib::Server& s) {
  for (int i = 0; i < 5000 && !s.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
}  // namespace

void JokeServer::start() {
  Impl& m = *impl_;
  if (m.started) return;
  m.configure(m.http, "http");
  m.routes(m.http);
  m.web_app_routes(m.http);
  m.port = bind_port(m.http, m.options.host, m.options.port);
  if (m.port <= 0)
    throw std::runtime_error("cannot listen on " + m.options.host + ":" + std::to_string(m.options.port));
  std::string host = m.options.host == "0.0.0.0" ? "127.0.0.1" : m.options.host;
  m.protocol.set_stream_url(m.options.radio_url.empty()
                                ? "http://" + host + ":" + std::to_string(m.port) + "/radio/live.mp3"
                                : m.options.radio_url);
  if (!m.options.cert_file.empty() && !m.options.key_file.empty()) {
    m.https = std::make_unique<httplib::SSLServer>(m.options.cert_file.c_str(), m.options.key_file.c_str());
    if (!m.https->is_valid()) throw std::runtime_error("cannot load the TLS certificate or key");
    m.configure(*m.https, "https");
    // The whole app over TLS too: a phone's browser gives the microphone only to a secure page,
    // and that page may talk only to its own origin.
    m.routes(*m.https);
    m.web_app_routes(*m.https);
    m.secure_routes(*m.https);
    m.tls_port = bind_port(*m.https, m.options.host, m.options.tls_port);
    if (m.tls_port <= 0)
      throw std::runtime_error("cannot listen on " + m.options.host + ":" + std::to_string(m.options.tls_port));
  }
  m.http_thread = std::thread([&m] { m.http.listen_after_bind(); });
  if (m.https) m.https_thread = std::thread([&m] { m.https->listen_after_bind(); });
  m.started = true;
  wait_running(m.http);
  if (m.https) wait_running(*m.https);
}

void JokeServer::stop() {
  Impl& m = *impl_;
  if (!m.started) return;
  m.stopping = true;
  m.http.stop();
  if (m.https) m.https->stop();
  if (m.http_thread.joinable()) m.http_thread.join();
  if (m.https_thread.joinable()) m.https_thread.join();
  m.started = false;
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
  o.threads = 8;
  o.log_requests = log_requests;
  o.settings = std::move(settings);
  auto s = std::make_unique<JokeServer>(std::move(o));
  s->start();
  return s;
}

}  // namespace jr::server

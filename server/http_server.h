// The HTTP(S) front of the joke server: the routing table from every address the app uses to the
// protocol, the uploads, the media files, the Graph stand-in, the live radio, the desk and the
// metrics, served by the event-driven core (http_core.h); logs one JSON line per request.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "server/media/media_store.h"
#include "server/protocol/protocol.h"
#include "server/storage/storage.h"

namespace jr::server {

struct ServeOptions {
  std::string host = "127.0.0.1";
  int port = 8080;      // 0: any free port
  int tls_port = 8443;  // HTTPS only when cert_file and key_file are given; 0: any free port
  std::string cert_file, key_file;
  std::string db_path = "jokes.sqlite";
  bool db_through_pooler = false;  // PostgreSQL behind PgBouncer in transaction mode
  std::string media_dir = "media";
  std::string radio_url;    // the stream address sent in the access reply; empty: this server's /radio/live.mp3
  std::string web_app_dir;  // the web app's folder served at /app/; empty: no /app/
  // Fronts (nginx) whose X-Forwarded-For names the client; empty: the connection's address.
  std::vector<std::string> trusted_proxies;
  // The secret those fronts send in X-Front-Key; when set, a request without it is not believed.
  std::string front_key;
  // Unix sockets for a front on this host (see CoreOptions): a request on them names its client
  // in X-Forwarded-For with no key; the folder they are in decides who may connect.
  std::string front_socket, front_secure_socket;
  ServerSettings settings;
  int threads = 8;                                  // workers for the requests that touch the database
  int io_threads = 2;                               // threads of the event loop that carries every connection
  size_t max_connections = 16000;                   // past it: 503 with Retry-After
  size_t max_connections_per_address = 0;           // an address or IPv6 /64; 0: max_connections / 8, at least 64
  std::chrono::milliseconds idle_timeout{30000};    // a kept-alive connection's wait for its next request
  std::chrono::milliseconds header_timeout{10000};  // a request's head, from its first byte
  std::chrono::milliseconds body_timeout{120000};   // a request's body
  bool log_requests = true;
  // Lets /metrics answer anyone who sends "Authorization: Bearer <token>"; empty: only this
  // machine and the trusted fronts.
  std::string metrics_token;
};

class JokeServer {
 public:
  explicit JokeServer(ServeOptions options);  // opens storage; throws std::runtime_error on failure
  ~JokeServer();                              // stops when still running
  JokeServer(const JokeServer&) = delete;
  JokeServer& operator=(const JokeServer&) = delete;

  // Binds both ports and serves on background threads; returns when requests can be made.
  void start();
  void stop();
  int port() const;
  int tls_port() const;          // 0 without TLS
  std::string base_url() const;  // "http://127.0.0.1:<port>"

  Storage& storage();
  MediaStore& media();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// For other suites: a server on free loopback ports over the given database and media folder,
// already started. With a certificate and key it also serves the secure endpoint.
std::unique_ptr<JokeServer> start_for_test(const std::string& db_path, const std::string& media_dir,
                                           const std::string& cert_file = "", const std::string& key_file = "",
                                           bool log_requests = false, ServerSettings settings = {});

}  // namespace jr::server

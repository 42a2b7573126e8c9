// The event-driven HTTP and HTTPS core: a few threads run every connection's reads and writes
// (Boost.Asio/Beast), so idle, slow and streaming connections cost memory only; routes marked
// RunOn::worker (the ones that touch the database) run on a small pool of worker threads; such a
// route may first try a quick form on the I/O thread, one that answers only what needs no wait.
// Time-outs for idle keep-alive, headers, bodies and writes; a connection cap (and a smaller one
// per address) answered with 503 and Retry-After past it. A request's head is checked and routed
// before its body is read: only a route that takes a body gets one, within its own limit and a
// budget of body bytes held at once by all connections together.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "server/http/asio.h"
#include "server/http/http_message.h"
#include "server/http/plain_route.h"

namespace jr::server {

enum class RunOn { io, worker };

class RouteTable {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;
  // Run on the I/O thread before a worker route's handler: a reply, or nullopt (also when it
  // throws) to hand the request to the worker. It must never wait (no lock held across I/O, no
  // network, no busy wait) and must leave nothing changed when it gives nullopt.
  using Quick = std::function<std::optional<HttpReply>(const HttpRequest&)>;
  struct Route {
    std::string method;
    std::regex pattern;
    RunOn where;
    Handler handler;
    size_t max_body;                  // the largest body the route takes; larger ones get 413 unread
    Quick quick;                      // worker routes only; may be empty
    std::optional<PlainRoute> plain;  // the pattern matched without the regex engine, when it can be
  };
  static constexpr size_t kSmallBody = 64 * 1024;  // forms
  static constexpr size_t kLargeBody = SIZE_MAX;   // up to the core's max_body_bytes
  void add(std::string method, const std::string& pattern, RunOn where, Handler handler, size_t max_body = kSmallBody,
           Quick quick = nullptr);
  // The first route whose method and whole path match; fills request.matches.
  const Route* match(HttpRequest& request) const;

 private:
  std::vector<Route> routes_;
};

struct CoreOptions {
  std::string host = "127.0.0.1";
  int port = 8080;   // 0: any free port
  int tls_port = 0;  // used when cert_file and key_file are set; 0: any free port
  std::string cert_file, key_file;
  // Unix sockets for a front on this host (mode 0660; their folder decides who may reach them):
  // requests on them carry via_front, so they alone may name the client. The secure one serves
  // the TLS port's routes for requests the front received over TLS.
  std::string front_socket, front_secure_socket;
  int io_threads = 2;
  int workers = 8;
  size_t max_connections = 16000;
  size_t max_connections_per_address = 0;       // an address or IPv6 /64; 0: max_connections / 8, at least 64
  size_t kept_for_newcomers = 0;                // the last slots, for addresses holding none; 0: max / 16
  std::vector<std::string> uncapped_addresses;  // trusted fronts: every client comes through them
  int backlog = 4096;                           // the kernel caps it at net.core.somaxconn
  int retry_after_s = 5;
  std::chrono::milliseconds idle_timeout{30000};    // keep-alive wait for the next request
  std::chrono::milliseconds header_timeout{10000};  // a request's head, from its first byte
  std::chrono::milliseconds body_timeout{120000};   // a request's body
  std::chrono::milliseconds write_timeout{60000};   // a reply's bytes reaching the client
  std::chrono::milliseconds stream_write_timeout{10000};
  size_t max_header_bytes = 16 * 1024;
  size_t max_body_bytes = 17 * 1024 * 1024;  // a compressed three-minute take, with room
  // Request bodies held at once by all connections together; past it a body gets 503 unread.
  size_t body_budget_bytes = 192 * 1024 * 1024;
  // A radio listener's kernel send buffer: small, so that one that stops reading falls behind
  // (and is dropped) instead of the kernel buffering minutes of audio for it.
  int stream_send_buffer_bytes = 16 * 1024;
};

// Called after each reply (on an I/O thread): the channel is "http" or "https".
using RequestLog = std::function<void(const char* channel, const HttpRequest&, int status)>;

class HttpCore {
 public:
  HttpCore(CoreOptions options, RouteTable plain, RouteTable secure, RequestLog log);
  ~HttpCore();
  HttpCore(const HttpCore&) = delete;
  HttpCore& operator=(const HttpCore&) = delete;

  // Binds the ports (throws std::runtime_error when it cannot); connections wait in the
  // backlog until run() starts the threads. start() does both.
  void bind();
  void run();
  void start();
  void stop();  // closes every connection and joins the threads
  int port() const;
  int tls_port() const;  // 0 without TLS
  net::io_context& io();
  size_t connections() const;  // open connections, refused ones not counted
  size_t body_bytes() const;   // request bodies held now, of body_budget_bytes

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace jr::server

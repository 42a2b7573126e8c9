// The connection state machine of the core (see http_core.h), the same for plain and TLS
// streams: [handshake] -> wait for a request -> head (framing checked on its raw bytes) -> route
// -> [100 Continue] -> body (within the route's limit and the shared budget) -> run (here or on a
// worker) -> reply -> again while keep-alive. A stream reply hands the connection to a broadcast.
// Each connection runs on one I/O thread's own event loop, so its state needs no lock.
#include "server/http/http_core.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "server/http/broadcast.h"
#include "server/http/connection_cap.h"
#include "server/http/request_admission.h"
#include "server/http/request_framing.h"
#include "server/http/web_app_files.h"

namespace jr::server {

void RouteTable::add(std::string method, const std::string& pattern, RunOn where, Handler handler, size_t max_body,
                     Quick quick) {
  routes_.push_back(Route{std::move(method), std::regex(pattern), where, std::move(handler), max_body, std::move(quick),
                          PlainRoute::compile(pattern)});
}

const RouteTable::Route* RouteTable::match(HttpRequest& request) const {
  for (const Route& r : routes_) {
    if (r.method != request.method) continue;
    if (r.plain) {
      if (r.plain->match(request.path, request.matches)) return &r;
      continue;
    }
    std::smatch m;
    if (!std::regex_match(request.path, m, r.pattern)) continue;
    request.matches.clear();
    for (const auto& group : m) request.matches.push_back(group.str());
    return &r;
  }
  return nullptr;
}

struct HttpCore::State {
  CoreOptions options;
  RouteTable plain_routes, secure_routes;
  RequestLog log;
  std::atomic<size_t> live{0}, refused{0};
  std::atomic<size_t> body_bytes{0};  // bodies reserved by connections now
  std::mutex per_address_mutex;
  std::unordered_map<std::string, size_t> per_address;  // live connections by address key
  std::optional<net::ssl::context> tls;
  // One event loop per I/O thread: a connection lives on one of them, so its handlers never run
  // at the same time and need no strand, and a reply never crosses to another thread. The first
  // also runs the acceptors and the server's timers (io()).
  std::vector<std::unique_ptr<net::io_context>> loops;
  net::io_context& io;
  std::atomic<size_t> next_loop{0};
  std::vector<net::executor_work_guard<net::io_context::executor_type>> keep_running;
  std::optional<tcp::acceptor> plain_acceptor, tls_acceptor;
  std::optional<net::local::stream_protocol::acceptor> front_acceptor, front_secure_acceptor;
  net::thread_pool workers;
  std::vector<std::thread> threads;
  int port = 0, tls_port = 0;
  bool running = false;

  State(CoreOptions o, RouteTable p, RouteTable s, RequestLog l)
      : options(std::move(o)),
        plain_routes(std::move(p)),
        secure_routes(std::move(s)),
        log(std::move(l)),
        loops(make_loops(options.io_threads)),
        io(*loops.front()),
        workers(static_cast<size_t>(std::max(1, options.workers))) {}

  static std::vector<std::unique_ptr<net::io_context>> make_loops(int threads) {
    std::vector<std::unique_ptr<net::io_context>> v;
    for (int i = 0; i < std::max(1, threads); ++i) v.push_back(std::make_unique<net::io_context>(1));
    return v;
  }
  // Where the next connection lives: the loops in turn.
  net::any_io_executor next_executor() {
    return loops[next_loop.fetch_add(1, std::memory_order_relaxed) % loops.size()]->get_executor();
  }
};

namespace {

using State = HttpCore::State;

std::string_view view(beast::string_view v) {
  return {v.data(), v.size()};
}

bool compressible(const std::string& content_type) {
  return content_type.rfind("text/", 0) == 0 || content_type.rfind("application/json", 0) == 0;
}

// How long a connection past the cap has to send its head and be told 503.
constexpr std::chrono::seconds kRefusedDeadline{5};

bool has_header(const HttpReply& reply, std::string_view name) {
  for (const auto& field : reply.headers)
    if (beast::iequals(field.first, beast::string_view(name.data(), name.size()))) return true;
  return false;
}

using unix_stream = beast::basic_stream<net::local::stream_protocol>;

// Where a connection came in: a TCP port (plain or TLS), or one of the front's Unix sockets
// (plain routes, or the secure routes of requests the front received over TLS).
enum class Channel { http, https, front, front_secure };

bool secure(Channel c) {
  return c == Channel::https || c == Channel::front_secure;
}

template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>>, public BroadcastListener {
 public:
  static constexpr bool kTls = std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>;
  static constexpr bool kFront = std::is_same_v<Stream, unix_stream>;

  template <class... Args>
  Connection(State& state, Channel channel, bool refuse, std::string address, Args&&... args)
      : state_(state),
        stream_(std::forward<Args>(args)...),
        channel_(channel),
        refuse_(refuse),
        address_(std::move(address)) {
    // The peer, once per connection (it cannot change): no system call per request.
    if constexpr (kFront) {
      peer_ = kFrontPeer;
    } else {
      beast::error_code ignored;
      auto peer = raw_socket().remote_endpoint(ignored);
      if (!ignored) peer_ = peer.address().to_string();
    }
  }

  ~Connection() override {
    release_body();
    (refuse_ ? state_.refused : state_.live).fetch_sub(1);
    if (address_.empty()) return;
    std::lock_guard lock(state_.per_address_mutex);
    auto it = state_.per_address.find(address_);
    if (it != state_.per_address.end() && --it->second == 0) state_.per_address.erase(it);
  }

  void start() {
    if constexpr (kTls) {
      lowest().expires_after(refuse_ ? kRefusedDeadline : state_.options.header_timeout);
      stream_.async_handshake(net::ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
        if (ec) return self->close();
        self->wait_for_request(true);
      });
    } else {
      wait_for_request(true);
    }
  }

  bool wake() override {
    if (closed_.load()) return false;
    net::post(stream_.get_executor(), [self = this->shared_from_this()] { self->pump(); });
    return true;
  }

 private:
  auto& lowest() { return beast::get_lowest_layer(stream_); }
  auto& raw_socket() { return beast::get_lowest_layer(stream_).socket(); }
  const char* channel() const { return secure(channel_) ? "https" : "http"; }
  const RouteTable& routes() const { return secure(channel_) ? state_.secure_routes : state_.plain_routes; }

  // Between requests only the socket and an emptied buffer stay.
  void wait_for_request(bool first) {
    if (buffer_.size() > 0) return read_head();
    if (!first) buffer_.shrink_to_fit();
    if (refuse_)
      lowest().expires_after(kRefusedDeadline);
    else
      lowest().expires_after(first ? state_.options.header_timeout : state_.options.idle_timeout);
    stream_.async_read_some(buffer_.prepare(2048), [self = this->shared_from_this()](beast::error_code ec, size_t n) {
      if (ec) return self->close();
      self->buffer_.commit(n);
      self->read_head();
    });
  }

  // The head is gathered as raw bytes, so its framing is checked as it came, before the parser
  // sees it; the parser then gets the head alone and never a byte of a refused body.
  void read_head() {
    if (!refuse_) lowest().expires_after(state_.options.header_timeout);
    scanned_ = 0;
    scan_head();
  }

  void scan_head() {
    std::string_view bytes(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    size_t end = head_end(bytes, scanned_);
    size_t limit = state_.options.max_header_bytes;
    if (end == std::string_view::npos) {
      if (bytes.size() > limit) return refuse(431, "request head too large");
      scanned_ = bytes.size();
      stream_.async_read_some(buffer_.prepare(2048), [self = this->shared_from_this()](beast::error_code ec, size_t n) {
        if (ec) return self->close();
        self->buffer_.commit(n);
        self->scan_head();
      });
      return;
    }
    if (end > limit) return refuse(431, "request head too large");
    Framing framing = check_framing(bytes.substr(0, end));
    if (framing.status != 0) return refuse(framing.status, std::string(framing.reason));
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(limit));
    parser_->body_limit(state_.options.max_body_bytes);
    beast::error_code ec;
    size_t used = parser_->put(net::buffer(bytes.data(), end), ec);
    if (ec == bhttp::error::header_limit) return refuse(431, "request head too large");
    if (ec == bhttp::error::body_limit) return refuse(413, "request body too large");
    if (ec || used != end || !parser_->is_header_done()) return refuse(400, "bad request");
    buffer_.consume(used);
    on_head();
  }

  void on_head() {
    if (refuse_) return refuse(503, "busy, try again shortly");
    const auto& head = parser_->get();
    for (const auto& field : head) {
      Admission a = admit_header(view(field.name_string()), view(field.value()));
      if (!a.admitted) return refuse(a.status, std::string(a.reason));
    }
    keep_alive_ = head.keep_alive();
    request_ = std::make_shared<HttpRequest>();
    HttpRequest& request = *request_;
    request.received = std::chrono::steady_clock::now();
    request.method = std::string(head.method_string());
    std::string_view target = view(head.target());
    size_t q = target.find('?');
    request.path = percent_decode(target.substr(0, q), false);
    if (q != std::string_view::npos) parse_form(target.substr(q + 1), request.params);
    request.content_type = std::string(head[bhttp::field::content_type]);
    request.remote_addr = peer_;
    request.via_front = kFront;
    request.accepts_gzip = accepts_gzip(view(head[bhttp::field::accept_encoding]));
    for (const auto& field : head)
      request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));

    // HEAD is answered as GET without the body.
    head_only_ = request.method == "HEAD";
    if (head_only_) request.method = "GET";
    route_ = routes().match(request);
    if (head_only_) request.method = "HEAD";
    // A body nobody takes is not read: the reply closes the connection instead.
    if (!route_) {
      if (!parser_->is_done()) keep_alive_ = false;
      return send(request, HttpReply::text("", 404));
    }
    size_t limit = std::min(route_->max_body, state_.options.max_body_bytes);
    uint64_t length = parser_->content_length().value_or(0);
    if (length > limit) return refuse(413, "request body too large");
    parser_->body_limit(limit);
    if (length > 0 && !reserve_body(length)) return refuse(503, "busy, try again shortly");
    if (beast::iequals(head[bhttp::field::expect], "100-continue") && !parser_->is_done()) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      lowest().expires_after(state_.options.write_timeout);
      net::async_write(stream_, net::buffer(kContinue), [self = this->shared_from_this()](beast::error_code e, size_t) {
        if (e) return self->close();
        self->read_body();
      });
      return;
    }
    read_body();
  }

  // Takes `length` bytes of the shared body budget, or says there is no room.
  bool reserve_body(uint64_t length) {
    size_t budget = state_.options.body_budget_bytes, held = state_.body_bytes.load();
    do {
      if (length > budget || held > budget - length) return false;
    } while (!state_.body_bytes.compare_exchange_weak(held, held + length));
    reserved_ = length;
    return true;
  }

  void release_body() {
    if (request_) {
      request_->body.clear();
      request_->body.shrink_to_fit();
    }
    if (reserved_ > 0) state_.body_bytes.fetch_sub(reserved_);
    reserved_ = 0;
  }

  void read_body() {
    if (parser_->is_done()) return on_body({});
    lowest().expires_after(state_.options.body_timeout);
    bhttp::async_read(stream_, buffer_, *parser_,
                      [self = this->shared_from_this()](beast::error_code ec, size_t) { self->on_body(ec); });
  }

  void on_body(beast::error_code ec) {
    if (ec == bhttp::error::body_limit) return refuse(413, "request body too large");
    if (ec && ec.category() == bhttp::make_error_code(bhttp::error::body_limit).category())
      return refuse(400, "bad request");
    if (ec) return close();
    auto message = parser_->release();
    parser_.reset();
    auto request = request_;
    request->body = std::move(message.body());
    if (request->content_type.rfind("application/x-www-form-urlencoded", 0) == 0)
      parse_form(request->body, request->params);
    const RouteTable::Route* route = route_;
    if (route->where == RunOn::io) return send(*request, run(*route, *request));
    if (route->quick)
      if (auto reply = run_quick(*route, *request)) return send(*request, std::move(*reply));
    net::post(state_.workers, [self = this->shared_from_this(), route, request] {
      auto reply = std::make_shared<HttpReply>(run(*route, *request));
      net::post(self->stream_.get_executor(), [self, request, reply] { self->send(*request, std::move(*reply)); });
    });
  }

  static HttpReply run(const RouteTable::Route& route, const HttpRequest& request) {
    try {
      return route.handler(request);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "joke-server: request failed: %s\n", e.what());
      return HttpReply::text("db_error", 500);
    }
  }

  static std::optional<HttpReply> run_quick(const RouteTable::Route& route, const HttpRequest& request) {
    try {
      return route.quick(request);
    } catch (const std::exception&) {
      return std::nullopt;  // the worker runs it, and reports what fails
    }
  }

  void refuse(int status, std::string why) {
    keep_alive_ = false;
    head_only_ = false;
    HttpReply reply = HttpReply::text(std::move(why), status);
    if (status == 503) reply.headers.emplace_back("Retry-After", std::to_string(state_.options.retry_after_s));
    HttpRequest none;
    none.method = "-";
    none.path = "-";
    send(none, std::move(reply));
  }

  void send(const HttpRequest& request, HttpReply reply) {
    if (state_.log) state_.log(channel(), request, reply.status);
    std::string& head = head_;
    head.clear();
    head += "HTTP/1.1 " + std::to_string(reply.status) + " " + status_reason(reply.status) + "\r\n";
    head += "Content-Type: " + reply.content_type + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    if (reply.stream && !head_only_) {
      release_body();
      head += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
      keep_alive_ = false;
      if (state_.options.stream_send_buffer_bytes > 0) {
        beast::error_code ignored;
        raw_socket().set_option(net::socket_base::send_buffer_size(state_.options.stream_send_buffer_bytes), ignored);
      }
      source_ = reply.stream;
      lowest().expires_after(state_.options.stream_write_timeout);
      net::async_write(stream_, net::buffer(head_), [self = this->shared_from_this()](beast::error_code ec, size_t) {
        if (ec) return self->close();
        auto source = self->source_.lock();
        if (!source) return self->close();
        self->next_ = source->join(self->shared_from_this());
        self->pump();
      });
      return;
    }
    // A reply that comes encoded already (the web app's files) is sent as it is.
    bool encoded = has_header(reply, "Content-Encoding"), compress = compressible(reply.content_type) && !encoded;
    bool gzip = compress && request.accepts_gzip && reply.body.size() >= 1024;
    out_ = gzip ? reply.body.gzip() : reply.body.plain();
    if (compress && !has_header(reply, "Vary")) head += "Vary: Accept-Encoding\r\n";
    if (gzip) head += "Content-Encoding: gzip\r\n";
    release_body();  // the reply is made: the request's body is no longer needed
    if (reply.status != 304) head += "Content-Length: " + std::to_string(out_.size) + "\r\n";
    if (!keep_alive_) head += "Connection: close\r\n";
    head += "\r\n";
    buffers_.clear();
    buffers_.emplace_back(head_.data(), head_.size());
    if (!head_only_)
      for (std::string_view v : out_.views) buffers_.emplace_back(v.data(), v.size());
    lowest().expires_after(state_.options.write_timeout);
    net::async_write(stream_, buffers_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
      self->out_ = {};
      self->buffers_.clear();
      if (ec) return self->close();
      if (!self->keep_alive_) return self->shut_down();
      self->wait_for_request(false);
    });
  }

  // Feeds the stream from the broadcast: everything new in one write; too far behind, dropped.
  void pump() {
    auto source = source_.lock();
    if (writing_ || closed_.load() || !source) return;
    chunks_.clear();
    switch (source->read(next_, chunks_, 64)) {
      case Broadcast::Read::nothing_new:
        return;
      case Broadcast::Read::overrun:
        return close();
      case Broadcast::Read::ok:
        break;
    }
    buffers_.clear();
    for (const auto& c : chunks_) buffers_.emplace_back(c->data(), c->size());
    writing_ = true;
    lowest().expires_after(state_.options.stream_write_timeout);
    net::async_write(stream_, buffers_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
      self->writing_ = false;
      if (ec) return self->close();
      self->pump();
    });
  }

  void shut_down() {
    if constexpr (kTls) {
      lowest().expires_after(std::chrono::seconds(2));
      stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) { self->close(); });
    } else {
      beast::error_code ignored;
      raw_socket().shutdown(net::socket_base::shutdown_send, ignored);
      lowest().expires_after(std::chrono::seconds(2));
      linger(0);
    }
  }

  // After the last reply, what the client still sends (a refused body) is read and dropped for
  // a short while, so its writes do not fail and it gets to read the reply.
  void linger(size_t dropped) {
    if (!scratch_) scratch_ = std::make_unique<char[]>(kScratch);
    if (dropped > 2 * state_.options.max_body_bytes) return close();
    lowest().async_read_some(net::buffer(scratch_.get(), kScratch),
                             [self = this->shared_from_this(), dropped](beast::error_code ec, size_t n) {
                               if (ec) return self->close();
                               self->linger(dropped + n);
                             });
  }

  void close() {
    if (closed_.exchange(true)) return;
    beast::error_code ignored;
    raw_socket().close(ignored);
  }

  State& state_;
  Stream stream_;
  Channel channel_;
  bool refuse_;
  std::string address_;  // the key counted in state_.per_address; empty: not counted
  std::string peer_;     // the peer's address ("" when it could not be read), kFrontPeer on the front's socket
  beast::flat_buffer buffer_;
  size_t scanned_ = 0;  // bytes of buffer_ already searched for the head's end
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::shared_ptr<HttpRequest> request_;  // from its head on
  const RouteTable::Route* route_ = nullptr;
  size_t reserved_ = 0;  // of the body budget
  bool keep_alive_ = true;
  bool head_only_ = false;
  std::atomic<bool> closed_{false};  // also read by the broadcast's producer
  std::string head_;
  WireBody out_;
  std::vector<net::const_buffer> buffers_;
  // A stream reply.
  std::weak_ptr<Broadcast> source_;  // the broadcast holds the connection, not the other way
  uint64_t next_ = 0;
  bool writing_ = false;
  std::vector<std::shared_ptr<const std::string>> chunks_;
  static constexpr size_t kScratch = 16384;
  std::unique_ptr<char[]> scratch_;
};

void accepted(State& state, Channel channel, tcp::socket socket) {
  // Past a cap a connection is still read and answered 503, within a short deadline; far past
  // it, it is closed at once.
  beast::error_code ec;
  auto peer = socket.remote_endpoint(ec);
  std::string address = ec ? std::string() : peer.address().to_string();
  const auto& fronts = state.options.uncapped_addresses;
  bool capped = !address.empty() && std::find(fronts.begin(), fronts.end(), address) == fronts.end();
  std::string key = capped ? address_key(address) : std::string();
  bool refuse = false;
  {
    std::lock_guard lock(state.per_address_mutex);
    size_t live = state.live.load();
    if (capped) {
      auto it = state.per_address.find(key);
      ConnectionCap cap{state.options.max_connections, state.options.max_connections_per_address,
                        state.options.kept_for_newcomers};
      refuse = !admit_connection(live, it == state.per_address.end() ? 0 : it->second, cap);
      if (!refuse) ++state.per_address[key];
    } else {
      refuse = live >= state.options.max_connections;
    }
    if (!refuse) state.live.fetch_add(1);
  }
  if (refuse) {
    if (state.refused.load() >= 1024) {
      beast::error_code ignored;
      socket.close(ignored);
      return;
    }
    state.refused.fetch_add(1);
    key.clear();
  }
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  if (channel == Channel::https) {
    std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(state, channel, refuse, std::move(key),
                                                                       std::move(socket), *state.tls)
        ->start();
  } else {
    std::make_shared<Connection<beast::tcp_stream>>(state, channel, refuse, std::move(key), std::move(socket))->start();
  }
}

// The front's connections: every client comes through them, so only the overall cap counts.
void accepted(State& state, Channel channel, net::local::stream_protocol::socket socket) {
  bool refuse;
  {
    std::lock_guard lock(state.per_address_mutex);
    refuse = state.live.load() >= state.options.max_connections;
    if (!refuse) state.live.fetch_add(1);
  }
  if (refuse) {
    if (state.refused.load() >= 1024) {
      beast::error_code ignored;
      socket.close(ignored);
      return;
    }
    state.refused.fetch_add(1);
  }
  std::make_shared<Connection<unix_stream>>(state, channel, refuse, std::string(), std::move(socket))->start();
}

template <class Acceptor>
void accept_next(State& state, Acceptor& acceptor, Channel channel) {
  acceptor.async_accept(state.next_executor(),
                        [&state, &acceptor, channel](beast::error_code ec, typename Acceptor::protocol_type::socket s) {
                          if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
                          if (!ec) {
                            accepted(state, channel, std::move(s));
                            return accept_next(state, acceptor, channel);
                          }
                          // Out of descriptors or memory: wait a little instead of spinning.
                          auto timer = std::make_shared<net::steady_timer>(state.io, std::chrono::milliseconds(50));
                          timer->async_wait([&state, &acceptor, channel, timer](beast::error_code) {
                            accept_next(state, acceptor, channel);
                          });
                        });
}

int listen_on(State& state, std::optional<tcp::acceptor>& acceptor, int port) {
  auto address = net::ip::make_address(state.options.host);
  tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  acceptor.emplace(state.io);
  acceptor->open(endpoint.protocol());
  acceptor->set_option(net::socket_base::reuse_address(true));
  acceptor->bind(endpoint);
  acceptor->listen(state.options.backlog);
  return acceptor->local_endpoint().port();
}

// The front's socket: a stale one (left by a server that was killed) is replaced, anything else
// at the path is an error. Owner and group may connect (the front runs in the group); the
// folder it is in decides who may reach it at all.
void listen_on_socket(State& state, std::optional<net::local::stream_protocol::acceptor>& acceptor,
                      const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) throw std::runtime_error(path + " exists and is not a socket");
    ::unlink(path.c_str());
  }
  acceptor.emplace(state.io);
  net::local::stream_protocol::endpoint endpoint(path);
  acceptor->open(endpoint.protocol());
  acceptor->bind(endpoint);
  if (::chmod(path.c_str(), 0660) != 0) throw std::runtime_error("cannot set the mode of " + path);
  acceptor->listen(state.options.backlog);
}

// Enough descriptors for the connection cap.
void raise_open_files() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
  }
}

}  // namespace

HttpCore::HttpCore(CoreOptions options, RouteTable plain, RouteTable secure, RequestLog log)
    : state_(std::make_unique<State>(std::move(options), std::move(plain), std::move(secure), std::move(log))) {}

HttpCore::~HttpCore() {
  stop();
}

void HttpCore::start() {
  bind();
  run();
}

void HttpCore::bind() {
  State& s = *state_;
  if (s.plain_acceptor) return;
  raise_open_files();
  auto fail = [&](int port) {
    return std::runtime_error("cannot listen on " + s.options.host + ":" + std::to_string(port));
  };
  try {
    s.port = listen_on(s, s.plain_acceptor, s.options.port);
  } catch (const std::exception&) {
    throw fail(s.options.port);
  }
  for (auto [path, acceptor] : {std::pair{&s.options.front_socket, &s.front_acceptor},
                                std::pair{&s.options.front_secure_socket, &s.front_secure_acceptor}}) {
    if (path->empty()) continue;
    try {
      listen_on_socket(s, *acceptor, *path);
    } catch (const std::exception& e) {
      throw std::runtime_error("cannot listen on " + *path + ": " + e.what());
    }
  }
  if (!s.options.cert_file.empty() && !s.options.key_file.empty()) {
    try {
      s.tls.emplace(net::ssl::context::tls_server);
      s.tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                         net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1 |
                         net::ssl::context::single_dh_use);
      s.tls->use_certificate_chain_file(s.options.cert_file);
      s.tls->use_private_key_file(s.options.key_file, net::ssl::context::pem);
      // Idle TLS connections give their read and write buffers back.
      SSL_CTX_set_mode(s.tls->native_handle(), SSL_MODE_RELEASE_BUFFERS);
    } catch (const std::exception&) {
      throw std::runtime_error("cannot load the TLS certificate or key");
    }
    try {
      s.tls_port = listen_on(s, s.tls_acceptor, s.options.tls_port);
    } catch (const std::exception&) {
      throw fail(s.options.tls_port);
    }
  }
}

void HttpCore::run() {
  State& s = *state_;
  if (s.running || !s.plain_acceptor) return;
  accept_next(s, *s.plain_acceptor, Channel::http);
  if (s.tls_acceptor) accept_next(s, *s.tls_acceptor, Channel::https);
  if (s.front_acceptor) accept_next(s, *s.front_acceptor, Channel::front);
  if (s.front_secure_acceptor) accept_next(s, *s.front_secure_acceptor, Channel::front_secure);
  for (auto& loop : s.loops) {
    s.keep_running.push_back(net::make_work_guard(*loop));
    s.threads.emplace_back([&loop = *loop] { loop.run(); });
  }
  s.running = true;
}

void HttpCore::stop() {
  State& s = *state_;
  if (!s.running) return;
  s.running = false;
  s.keep_running.clear();
  for (auto& loop : s.loops) loop->stop();
  for (auto& t : s.threads) t.join();
  s.threads.clear();
  s.workers.stop();
  s.workers.join();
  beast::error_code ignored;
  if (s.plain_acceptor) s.plain_acceptor->close(ignored);
  if (s.tls_acceptor) s.tls_acceptor->close(ignored);
  for (auto* a : {&s.front_acceptor, &s.front_secure_acceptor})
    if (*a) (*a)->close(ignored);
  for (const std::string* path : {&s.options.front_socket, &s.options.front_secure_socket})
    if (!path->empty()) ::unlink(path->c_str());
}

int HttpCore::port() const {
  return state_->port;
}
int HttpCore::tls_port() const {
  return state_->tls_port;
}
net::io_context& HttpCore::io() {
  return state_->io;
}
size_t HttpCore::connections() const {
  return state_->live.load();
}
size_t HttpCore::body_bytes() const {
  return state_->body_bytes.load();
}

}  // namespace jr::server

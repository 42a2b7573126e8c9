// Who may name the client: a server behind a front on the same host trusts X-Forwarded-For only
// from the front's Unix socket, or from a request that carries the front's key, so another local
// process that forges the header is counted under its own address.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "server/http_server.h"
#include "support/server_fixture.h"

namespace jr::server::test {
namespace {

TEST(TrustedFront, AForgedForwardedForFromTheSameHostIsIgnored) {
  char tmpl[] = "/tmp/jr-front-test-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  ServeOptions o;
  o.port = 0;
  o.tls_port = 0;
  o.db_path = dir + "/jokes.sqlite";
  o.media_dir = dir + "/media";
  o.threads = 2;
  o.log_requests = false;
  o.trusted_proxies = {"127.0.0.1"};
  o.front_key = "front-key-made-for-this-test";
  o.settings.identity.new_installations_per_address_per_hour = 3;
  JokeServer server(o);
  server.start();
  httplib::Client c(server.base_url());
  auto welcome = [&](const std::string& forwarded, const std::string& key) {
    httplib::Headers h = {{"X-Forwarded-For", forwarded}};
    if (!key.empty()) h.emplace("X-Front-Key", key);
    auto res = c.Post("/en/req.php", h, "params=welcome%7C&country=NA", "application/x-www-form-urlencoded");
    return res && res->body.rfind("welcome|", 0) == 0;
  };
  struct Case {
    const char* what;
    std::string forwarded, key;
    bool granted;
  } cases[] = {
      // A local process names a new client on every request, without the key: all count as 127.0.0.1.
      {"forged 1", "198.51.100.1", "", true},
      {"forged 2", "198.51.100.2", "", true},
      {"forged 3", "198.51.100.3", "", true},
      {"forged 4 (past 127.0.0.1's limit)", "198.51.100.4", "", false},
      {"forged with a wrong key", "198.51.100.5", "front-key-made-for-this-tesT", false},
      // The front, with its key, names clients that each have their own allowance.
      {"the front's client", "203.0.113.7", "front-key-made-for-this-test", true},
      {"another client of the front", "203.0.113.8", "front-key-made-for-this-test", true},
  };
  for (const auto& k : cases) EXPECT_EQ(welcome(k.forwarded, k.key), k.granted) << k.what;
  server.stop();
  std::filesystem::remove_all(dir);
}

// One request over a Unix socket, answered in full (the server closes after it): the reply's text.
std::string over_socket(const std::string& path, const std::string& request) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    if (fd >= 0) ::close(fd);
    return "";
  }
  for (size_t sent = 0; sent < request.size();) {
    ssize_t n = ::write(fd, request.data() + sent, request.size() - sent);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string reply;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) reply.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return reply;
}

std::string post(const std::string& path, const std::string& headers, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: jokes\r\nConnection: close\r\n" + headers +
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

struct FrontServer {
  std::string dir;
  ServeOptions o;
  FrontServer() {
    char tmpl[] = "/tmp/jr-front-test-XXXXXX";
    dir = mkdtemp(tmpl);
    o.port = 0;
    o.tls_port = 0;
    o.db_path = dir + "/jokes.sqlite";
    o.media_dir = dir + "/media";
    o.threads = 2;
    o.log_requests = false;
    o.front_socket = dir + "/front.sock";
    o.front_secure_socket = dir + "/front-secure.sock";
    o.settings.identity.new_installations_per_address_per_hour = 3;
  }
  ~FrontServer() { std::filesystem::remove_all(dir); }
};

TEST(TrustedFront, OnlyTheFrontsSocketNamesTheClient) {
  FrontServer f;
  JokeServer server(f.o);
  server.start();
  httplib::Client tcp(server.base_url());
  const std::string form = "params=welcome%7C&country=NA";
  struct Case {
    const char* what;
    bool socket;
    std::string headers;
    bool granted;
  } cases[] = {
      // A local process over TCP names a new client every time: all count as 127.0.0.1.
      {"forged X-Forwarded-For", false, "X-Forwarded-For: 198.51.100.1\r\n", true},
      {"forged X-Real-IP", false, "X-Real-IP: 198.51.100.2\r\n", true},
      {"forged both", false, "X-Forwarded-For: 198.51.100.3\r\nX-Real-IP: 198.51.100.3\r\n", true},
      {"forged, past 127.0.0.1's limit", false, "X-Forwarded-For: 198.51.100.4\r\n", false},
      // The front's socket: the entry the front added (the last) names the client.
      {"the front's client", true, "X-Forwarded-For: 203.0.113.7\r\n", true},
      {"another client of the front", true, "X-Forwarded-For: 203.0.113.8\r\n", true},
      {"a client's own entry before the front's", true, "X-Forwarded-For: 127.0.0.1, 203.0.113.9\r\n", true},
      {"X-Real-IP is not the front's word", true, "X-Forwarded-For: 203.0.113.7\r\nX-Real-IP: 127.0.0.1\r\n", true},
  };
  for (const auto& k : cases) {
    std::string body;
    if (k.socket) {
      std::string reply = over_socket(f.o.front_socket, post("/en/req.php", k.headers, form));
      body = reply.substr(reply.find("\r\n\r\n") + 4);
    } else {
      httplib::Headers h;
      std::string line, rest = k.headers;
      for (size_t at; (at = rest.find("\r\n")) != std::string::npos; rest.erase(0, at + 2)) {
        line = rest.substr(0, at);
        h.emplace(line.substr(0, line.find(':')), line.substr(line.find(": ") + 2));
      }
      auto res = tcp.Post("/en/req.php", h, form, "application/x-www-form-urlencoded");
      body = res ? res->body : "";
    }
    EXPECT_EQ(body.rfind("welcome|", 0) == 0, k.granted) << k.what << ": " << body;
  }
  // The front's own clients keep their allowance after 127.0.0.1 ran out: 203.0.113.7 had two.
  std::string third = over_socket(f.o.front_socket, post("/en/req.php", "X-Forwarded-For: 203.0.113.7\r\n", form));
  EXPECT_NE(third.find("\r\n\r\nwelcome|"), std::string::npos) << third;

  // The sockets let owner and group in, nobody else; the secure routes are only on the secure one.
  for (const std::string* path : {&f.o.front_socket, &f.o.front_secure_socket}) {
    struct stat st {};
    ASSERT_EQ(::stat(path->c_str(), &st), 0) << *path;
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0660u) << *path;
  }
  const std::string secure = post("/en.php", "X-Forwarded-For: 203.0.113.7\r\n", "fb_response=x&session_id=y");
  EXPECT_EQ(over_socket(f.o.front_socket, secure).rfind("HTTP/1.1 404", 0), 0u);
  EXPECT_EQ(over_socket(f.o.front_secure_socket, secure).rfind("HTTP/1.1 200", 0), 0u);
  server.stop();
  EXPECT_FALSE(std::filesystem::exists(f.o.front_socket)) << "the socket outlived its server";
}

TEST(TrustedFront, AStaleSocketIsReplacedAndAnythingElseAtItsPathIsKept) {
  FrontServer f;
  // A socket left by a server that was killed: bound, never removed.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, f.o.front_socket.c_str(), sizeof(addr.sun_path) - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  ::close(fd);
  {
    JokeServer server(f.o);
    server.start();
    std::string reply = over_socket(f.o.front_socket, "GET /health HTTP/1.1\r\nHost: j\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
  }
  // A file that is not a socket is not the server's to remove.
  std::ofstream(f.o.front_socket) << "someone's file";
  JokeServer server(f.o);
  EXPECT_THROW(server.start(), std::runtime_error);
  std::ifstream in(f.o.front_socket);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "someone's file");
}

}  // namespace
}  // namespace jr::server::test

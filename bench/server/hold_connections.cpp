// hold_connections: the audience a server must carry besides its requests. Opens IDLE
// connections that each ask once and then stay open as phones leave them, and SLOW clients that
// send a request head one byte every two seconds; both are opened again when the server closes
// them. Loopback only, bounded in count and time; prints how many were open at the end.
//   hold_connections PORT IDLE SLOW SECONDS
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int open_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

struct Held {
  int fd = -1;
  bool slow = false;
  size_t sent = 0;  // bytes of the slow head sent
};

const std::string kAsk = "GET /en/req.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const std::string kSlowHead =
    "GET /en/req.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(200, 's');

void start(Held& h, int port) {
  h.fd = open_to(port);
  h.sent = 0;
  if (h.fd >= 0 && !h.slow) ::send(h.fd, kAsk.data(), kAsk.size(), MSG_NOSIGNAL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: hold_connections PORT IDLE SLOW SECONDS\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const int idle = std::atoi(argv[2]), slow = std::atoi(argv[3]), seconds = std::atoi(argv[4]);
  if (idle < 0 || slow < 0 || idle + slow > 30000 || seconds < 1 || seconds > 3600) {
    std::fprintf(stderr, "hold_connections: at most 30,000 connections for at most an hour\n");
    return 2;
  }
  rlimit r{};
  getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_NOFILE, &r);
  std::vector<Held> held(static_cast<size_t>(idle + slow));
  for (size_t i = 0; i < held.size(); ++i) {
    held[i].slow = i >= static_cast<size_t>(idle);
    start(held[i], port);
  }
  long reopened = 0;
  auto begin = std::chrono::steady_clock::now();
  auto next_byte = begin;
  std::vector<pollfd> fds(held.size());
  char buf[4096];
  while (std::chrono::steady_clock::now() - begin < std::chrono::seconds(seconds)) {
    for (size_t i = 0; i < held.size(); ++i) fds[i] = {held[i].fd, POLLIN, 0};
    ::poll(fds.data(), fds.size(), 200);
    for (size_t i = 0; i < held.size(); ++i) {
      if (held[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::recv(held[i].fd, buf, sizeof buf, 0);
      if (n > 0) continue;  // the answer to the one request
      ::close(held[i].fd);
      start(held[i], port);
      ++reopened;
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= next_byte) {
      next_byte = now + std::chrono::seconds(2);
      for (auto& h : held)
        if (h.slow && h.fd >= 0 && h.sent < kSlowHead.size() &&
            ::send(h.fd, &kSlowHead[h.sent++], 1, MSG_NOSIGNAL) < 0) {
          ::close(h.fd);
          start(h, port);
          ++reopened;
        }
    }
  }
  int open_idle = 0, open_slow = 0;
  for (auto& h : held)
    if (h.fd >= 0) ++(h.slow ? open_slow : open_idle);
  std::printf(
      "held: %d of %d idle, %d of %d slow open at the end; %ld reopened after the server closed "
      "them\n",
      open_idle, idle, open_slow, slow, reopened);
  return 0;
}

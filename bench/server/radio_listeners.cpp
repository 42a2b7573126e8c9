// radio_listeners: how many live-radio listeners a stream server holds at full rate. Opens N
// connections to an MP3 stream at once (non-blocking, one epoll loop, loopback only), reads
// for a while, and prints how many were served at least 90% of the bit rate over the run's
// second half (after the connections and the burst on connect are done).
//   radio_listeners HOST PORT PATH LISTENERS SECONDS [KBPS]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each connection is one Listener, and its index in the vector travels in the epoll data, so an
// event leads straight back to its counters. A connection sends its request once it turns
// writable, then only adds up what it receives. A snapshot of the counters at half time lets the
// closing tally work on the second half's bytes alone.
struct Listener {
  int fd = -1;
  bool sent = false;
  uint64_t bytes = 0;
  uint64_t at_half = 0;  // bytes when the second half began
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: radio_listeners HOST PORT PATH LISTENERS SECONDS [KBPS]\n");
    return 2;
  }
  const std::string host = argv[1], path = argv[3];
  const int port = std::atoi(argv[2]);
  // The floor of 1 also catches text, which atoi turns into 0, and negative numbers, which the
  // cast would make huge. It keeps the list of byte counts non-empty for the median.
  const size_t count = static_cast<size_t>(std::max(1, std::atoi(argv[4])));
  const int seconds = std::max(1, std::atoi(argv[5]));
  const int kbps = argc > 6 ? std::atoi(argv[6]) : 64;
  // A plain text comparison: "localhost" is refused too.
  if (host != "127.0.0.1" || count > 20000) {
    std::fprintf(stderr, "radio_listeners: loopback only, at most 20000 listeners\n");
    return 2;
  }
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  // One descriptor per listener, with 64 to spare for epoll, the standard streams and the like.
  lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, count + 64);
  setrlimit(RLIMIT_NOFILE, &lim);

  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
  const std::string request =
      "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\nUser-Agent: radio_listeners\r\n\r\n";

  int ep = epoll_create1(0);
  std::vector<Listener> ls(count);
  size_t opened = 0;
  for (size_t i = 0; i < count; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    // Out of descriptors: the remaining entries keep fd -1 and 0 bytes, and still count in the
    // median.
    if (fd < 0) break;
    // Non-blocking, so this normally returns before the connection is made; EPOLLOUT reports the
    // outcome.
    connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ls[i].fd = fd;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT;
    ev.data.u64 = i;
    epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
    ++opened;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  const auto half = start + std::chrono::milliseconds(seconds * 500);
  bool half_taken = false;
  std::vector<epoll_event> events(1024);
  char buf[16384];
  while (std::chrono::steady_clock::now() < end) {
    if (!half_taken && std::chrono::steady_clock::now() >= half) {
      for (auto& l : ls) l.at_half = l.bytes;
      half_taken = true;
    }
    int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), 100);
    for (int k = 0; k < n; ++k) {
      Listener& l = ls[events[static_cast<size_t>(k)].data.u64];
      if (l.fd < 0) continue;
      if (!l.sent && (events[static_cast<size_t>(k)].events & EPOLLOUT)) {
        if (send(l.fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
          l.sent = true;
          epoll_event ev{};
          // A connected socket is nearly always writable, so with EPOLLOUT left on epoll_wait
          // would return at once and the loop would spin.
          ev.events = EPOLLIN;
          ev.data.u64 = events[static_cast<size_t>(k)].data.u64;
          epoll_ctl(ep, EPOLL_CTL_MOD, l.fd, &ev);
        }
      }
      if (events[static_cast<size_t>(k)].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
        // One read per event is enough: epoll is level-triggered here and reports the socket again
        // while data remains.
        ssize_t got = recv(l.fd, buf, sizeof buf, 0);
        if (got > 0) {
          l.bytes += static_cast<uint64_t>(got);
        } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
          // Closing also takes the socket out of the epoll set; its byte counts stay for the
          // tally.
          close(l.fd);
          l.fd = -1;
        }
      }
    }
  }
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - half).count();
  // Bytes owed to one listener: 15 s at 64 kbit/s is 120,000, so 108,000 count as full rate.
  const double due = elapsed * kbps * 1000.0 / 8.0;
  size_t full = 0, alive = 0;
  std::vector<uint64_t> bytes;
  for (auto& l : ls) {
    if (l.fd >= 0) {
      ++alive;
      close(l.fd);
    }
    bytes.push_back(l.bytes - l.at_half);
    if (static_cast<double>(l.bytes - l.at_half) >= 0.9 * due) ++full;
  }
  std::sort(bytes.begin(), bytes.end());
  std::printf(
      "listeners asked %zu, opened %zu, still connected %zu, at full rate %zu (>= 90%% of %d "
      "kbit/s over the last %.1f s); "
      "median %.1f kbit/s\n",
      count, opened, alive, full, kbps, elapsed,
      static_cast<double>(bytes[bytes.size() / 2]) * 8.0 / 1000.0 / elapsed);
  return 0;
}

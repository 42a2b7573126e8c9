// Bare TCP client (see raw_client.h).
#include "support/raw_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace jr::server::test {

// Drives one blocking IPv4 socket to a loopback port and owns its descriptor, with -1 standing for
// no connection after a failed setup or a move. Reads go through read_some, which waits with poll;
// the two read methods collect bytes in pending_, while closed_by_peer throws away what it reads.
// expect_refused chains them: send, read the head, then wait for the close.
RawClient::RawClient(int port) : RawClient(port, "") {}

RawClient::RawClient(int port, const std::string& source, int receive_buffer) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return;
  // Set before connect, because TCP settles its window scaling during the handshake.
  if (receive_buffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  if (!source.empty()) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    // The source port stays 0, so the kernel picks a free one.
    if (::inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawClient::~RawClient() {
  if (fd_ >= 0) ::close(fd_);
}

RawClient::RawClient(RawClient&& other) noexcept : fd_(other.fd_), pending_(std::move(other.pending_)) {
  other.fd_ = -1;
}

bool RawClient::send(const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // could end the test process.
    ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

namespace {
// One read after waiting for bytes: >0 bytes read, 0 the peer closed (or reset), -1 nothing in time.
ssize_t read_some(int fd, std::string& out, int wait_ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, wait_ms) <= 0) return -1;
  char buf[16384];
  ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  if (n > 0) out.append(buf, static_cast<size_t>(n));
  return n < 0 ? 0 : n;  // a reset counts as closed
}
}  // namespace

std::string RawClient::read_until(const std::string& marker, int wait_ms) {
  // Searches all of pending_ each time, so a marker split across two reads is found. Nothing is
  // consumed: bytes past the marker are returned too, and again by later calls.
  while (pending_.find(marker) == std::string::npos)
    if (read_some(fd_, pending_, wait_ms) <= 0) break;
  return pending_;
}

std::string RawClient::read_at_least(size_t n, int wait_ms) {
  while (pending_.size() < n)
    if (read_some(fd_, pending_, wait_ms) <= 0) break;
  return pending_;
}

bool RawClient::closed_by_peer(int wait_ms) {
  std::string dropped;
  for (;;) {
    ssize_t n = read_some(fd_, dropped, wait_ms);
    if (n == 0) return true;
    if (n < 0) return false;
    dropped.clear();
  }
}

std::string expect_refused(int port, const std::string& request, const std::string& status, const std::string& what) {
  RawClient c(port);
  EXPECT_TRUE(c.send(request)) << what;
  std::string reply = c.read_until("\r\n\r\n");
  // The space after the code makes it match whole, at the very start of the reply.
  EXPECT_EQ(reply.rfind("HTTP/1.1 " + status + " ", 0), 0u) << what << ": " << reply;
  EXPECT_TRUE(c.closed_by_peer()) << what;
  return reply;
}

}  // namespace jr::server::test

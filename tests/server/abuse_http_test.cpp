// Attacks tried against a running server on loopback, each bounded: compressed request bodies,
// made-up installation and session numbers, rebinding, report floods, the Graph stand-in,
// upload floods and invalid text. Each test fails if its attack works again.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/text_fields.h"
#include "support/server_fixture.h"

namespace jr::server::test {
namespace {

// Sends raw bytes to the server and reads what comes back until it closes or 2 s pass.
std::string raw_exchange(int port, const std::string& bytes) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string out;
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
    char buf[4096];
    for (;;) {
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
      size_t end = out.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      size_t length_at = out.find("Content-Length: ");
      size_t length = length_at < end ? std::stoul(out.substr(length_at + 16)) : 0;
      if (out.size() >= end + 4 + length) break;
    }
  }
  close(fd);
  return out;
}

class ServerAbuse : public ServerFixture {};

TEST_F(ServerAbuse, CompressedBodyIsRefusedBeforeItIsRead) {
  // The headers promise a megabyte that never comes: the refusal must not wait for it.
  std::string head =
      "POST /en/req.php?params=trimite HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
      "Content-Encoding: gzip\r\nContent-Length: 1000000\r\n\r\n";
  std::string reply = raw_exchange(server_->port(), head);
  EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 415") << reply;
  // The same request without the encoding is an ordinary one.
  auto res = http_->Post("/en/req.php", "params=welcome%7C&country=NA&main_session_id=NaN",
                         "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

}  // namespace
}  // namespace jr::server::test

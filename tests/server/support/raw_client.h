// A bare TCP client for the connection tests: many of them cost one descriptor each, and they
// can send a request by halves, stay idle or never read, which an HTTP library will not do.
#pragma once

#include <string>

namespace jr::server::test {

class RawClient {
 public:
  explicit RawClient(int port);  // connects to 127.0.0.1:port; ok() tells whether it did
  // From a chosen loopback source address ("127.0.0.2"), and with a receive buffer of that many
  // bytes when receive_buffer > 0 (a client that never reads then holds little in its kernel).
  RawClient(int port, const std::string& source, int receive_buffer = 0);
  ~RawClient();
  RawClient(RawClient&& other) noexcept;
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool ok() const { return fd_ >= 0; }
  bool send(const std::string& bytes);
  // Reads until `marker` has arrived, the peer closes, or wait_ms pass without a byte.
  std::string read_until(const std::string& marker, int wait_ms = 5000);
  // Reads at least n bytes (or until the peer closes, or wait_ms pass without a byte).
  std::string read_at_least(size_t n, int wait_ms = 5000);
  // Whether the peer has closed: reads (and drops) what arrives until then.
  bool closed_by_peer(int wait_ms = 5000);

 private:
  int fd_ = -1;
  std::string pending_;
};

// Sends `request` on a new connection and checks that the server answers it with `status` (the
// status line's code) and then closes the connection; failures name `what`. Returns what was
// read up to the end of the reply's head.
std::string expect_refused(int port, const std::string& request, const std::string& status, const std::string& what);

}  // namespace jr::server::test

// A cpp-httplib server on a free loopback port, run on its own thread for one test.
#pragma once

#include <httplib.h>

#include <string>
#include <thread>

namespace jr::test {

class LoopbackServer {
 public:
  httplib::Server http;
  int port = 0;

  // Call after adding the routes.
  void start() {
    port = http.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http.listen_after_bind(); });
    // The socket listens from bind on, so connections made before the thread runs wait in its queue.
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  ~LoopbackServer() {
    http.stop();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace jr::test

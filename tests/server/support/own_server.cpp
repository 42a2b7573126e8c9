// A test's own joke server over a temporary directory (see own_server.h).
#include "support/own_server.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace jr::server::test {

// Construction creates a unique directory, points the database and media paths into it and starts
// the server.
OwnServer::OwnServer(ServeOptions o) {
  char tmpl[] = "/tmp/jr-own-server-XXXXXX";
  const char* made = mkdtemp(tmpl);
  if (made == nullptr) throw std::runtime_error("cannot make a directory for the test's server");
  dir_ = made;
  o.port = 0;
  o.tls_port = 0;
  o.db_path = dir_ + "/jokes.sqlite";
  o.media_dir = dir_ + "/media";
  o.log_requests = false;
  server_ = std::make_unique<JokeServer>(std::move(o));
  server_->start();
}

OwnServer::~OwnServer() {
  // The server is destroyed before the directory holding its database; passing ec keeps a failed
  // removal from throwing out of the destructor.
  server_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace jr::server::test

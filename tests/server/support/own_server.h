// A joke server of a test's own, started with the limits it chooses over a fresh directory and
// removed with it, and the app's plain access request as a form.
#pragma once

#include <memory>
#include <string>

#include "server/http_server.h"

namespace jr::server::test {

// The form of an access request from a fresh EN installation, as the app posts it (inline, so
// that it is ready before a test file's own constants built from it).
inline const std::string kAccessForm =
    "params=access%7CORG%7Cen_US&fb_response=0%7C0%7C0%7C0%7C0%7C0%7C0%7C0&main_session_id=NaN"
    "&platform=ANDROID&version=A_34&country=EN";

class OwnServer {
 public:
  // Plain HTTP on a free loopback port; the ports, database, media folder and request log of
  // `o` are set here.
  explicit OwnServer(ServeOptions o);
  ~OwnServer();
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;

  int port() const { return server_->port(); }

 private:
  std::string dir_;
  std::unique_ptr<JokeServer> server_;
};

}  // namespace jr::server::test

// The desk at /desk/: sign-in, the moderation queue, the moderator-only audio and the actions.
// Every reply is refused on plain HTTP off this machine; everything past the sign-in form needs a
// live session, and every change also that session's CSRF token. Each action is recorded in the
// audit with who and when.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/desk/desk_sessions.h"
#include "server/desk/sign_in_limit.h"
#include "server/http/http_core.h"
#include "server/media/media_store.h"
#include "server/storage/storage.h"

namespace jr::server {

struct DeskOptions {
  std::vector<std::string> trusted_proxies;
  std::function<int64_t()> clock;  // Unix seconds; empty: the system clock
  int64_t session_lifetime_s = 12 * 3600;
  int64_t failures_per_address = 10, failures_per_name = 5, failure_window_s = 15 * 60;
  // Extra SVG shown on the page (the station's charts); empty: none.
  std::function<std::string()> charts;
};

class Desk {
 public:
  Desk(Storage& storage, MediaStore& media, DeskOptions options);
  // Adds the /desk routes to a table; tls says which port the table serves.
  void add_routes(RouteTable& table, bool tls);
  HttpReply handle(const HttpRequest& request, bool tls);

 private:
  int64_t now() const;
  std::string peer(const HttpRequest& request) const;
  HttpReply sign_in(const HttpRequest& request);
  HttpReply page(const std::string& moderator, const std::string& token);
  HttpReply act(const HttpRequest& request, const std::string& moderator);
  HttpReply audio(const std::string& id_text);

  Storage& storage_;
  MediaStore& media_;
  DeskOptions options_;
  DeskSessions sessions_;
  SignInLimit limit_;
  const std::string& dummy_hash();
  std::once_flag dummy_once_;
  std::string dummy_hash_;  // checked against for unknown names, so they take as long as known ones
};

}  // namespace jr::server

// Moderators' sessions: a random token in the cookie, only its hash in the database (so every
// server on one database knows them), ending a fixed time after sign-in or at sign-out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/storage/storage.h"

namespace jr::server {

class DeskSessions {
 public:
  DeskSessions(Storage& storage, int64_t lifetime_s) : storage_(storage), lifetime_s_(lifetime_s) {}
  // A new session for the moderator; returns its token (64 hex digits), for the cookie only.
  std::string begin(const std::string& moderator, int64_t now);
  // The moderator whose live session the token is; an expired one is removed.
  std::optional<std::string> moderator(const std::string& token, int64_t now);
  void end(const std::string& token);
  int64_t lifetime_s() const { return lifetime_s_; }

 private:
  Storage& storage_;
  int64_t lifetime_s_;
};

// Whether a token is shaped like ours (64 lowercase hex digits); anything else is not looked up.
bool token_shaped(const std::string& token);

}  // namespace jr::server

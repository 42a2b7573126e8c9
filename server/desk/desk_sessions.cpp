// Moderators' sessions kept as token hashes (see desk_sessions.h).
#include "server/desk/desk_sessions.h"

#include "server/secrets.h"

namespace jr::server {

// Issues, looks up and ends sessions, turning each token into its hash before storage sees it;
// this shape test spares the database a lookup for malformed cookies.
bool token_shaped(const std::string& token) {
  if (token.size() != 64) return false;
  for (char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string DeskSessions::begin(const std::string& moderator, int64_t now) {
  std::string token = random_token();
  // Sign-in doubles as the cleanup, so no timer is needed.
  storage_.end_desk_sessions_before(now - lifetime_s_);  // the expired ones nobody came back with
  storage_.add_desk_session(token_hash(token), moderator, now);
  return token;
}

std::optional<std::string> DeskSessions::moderator(const std::string& token, int64_t now) {
  if (!token_shaped(token)) return std::nullopt;
  std::string hash = token_hash(token);
  auto s = storage_.desk_session(hash);
  if (!s) return std::nullopt;
  // With a lifetime of 43200 s a session lives at age 43199 and ends at 43200. One dated in the
  // future, after the clock was set back, ends too.
  if (now - s->created >= lifetime_s_ || now < s->created) {
    storage_.end_desk_session(hash);
    return std::nullopt;
  }
  return s->moderator;
}

void DeskSessions::end(const std::string& token) {
  if (token_shaped(token)) storage_.end_desk_session(token_hash(token));
}

}  // namespace jr::server

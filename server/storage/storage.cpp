// Names of the joke states as the database keeps them, and the desk calls of a store that
// has no desk tables.
#include "server/storage/storage.h"

#include <stdexcept>

namespace jr::server {

// Returns string literals, so the caller never frees them. Each spelling must match status_from,
// or a stored state reads back as pending.
const char* status_name(JokeStatus s) {
  switch (s) {
    case JokeStatus::published:
      return "published";
    case JokeStatus::pending:
      return "pending";
    case JokeStatus::hidden:
      return "hidden";
    case JokeStatus::rejected:
      return "rejected";
  }
  // Reached only by a value outside the four enumerators; the same fallback as status_from.
  return "pending";
}

// The match is exact and case-sensitive: "Hidden" or an empty name gives pending, which has no
// test of its own.
JokeStatus status_from(const std::string& name) {
  if (name == "published") return JokeStatus::published;
  if (name == "hidden") return JokeStatus::hidden;
  if (name == "rejected") return JokeStatus::rejected;
  return JokeStatus::pending;
}

namespace {
// The noreturn mark lets the non-void methods below end without a return statement.
[[noreturn]] void no_desk() {
  throw std::runtime_error("this store keeps no moderators");
}
}  // namespace

void Storage::set_moderator(const std::string&, const std::string&) {
  no_desk();
}
std::optional<std::string> Storage::moderator_password_hash(const std::string&) {
  no_desk();
}
// Throws even here, so false keeps its one meaning: no such moderator.
bool Storage::remove_moderator(const std::string&) {
  no_desk();
}
std::vector<std::string> Storage::moderators() {
  no_desk();
}
void Storage::add_desk_session(const std::string&, const std::string&, int64_t) {
  no_desk();
}
std::optional<DeskSession> Storage::desk_session(const std::string&) {
  no_desk();
}
void Storage::end_desk_session(const std::string&) {
  no_desk();
}
int64_t Storage::end_desk_sessions_before(int64_t) {
  no_desk();
}
void Storage::record_audit(const std::string&, const std::string&, int64_t, const std::string&, int64_t) {
  no_desk();
}
std::vector<AuditEntry> Storage::audit_entries(int64_t) {
  no_desk();
}
// An empty list would read as days without activity, so this throws too.
std::vector<DayCounts> Storage::daily_counts(int64_t) {
  no_desk();
}

}  // namespace jr::server

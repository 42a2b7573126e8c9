// The desk's queries of SqlStorage (see storage.h): moderators, their sessions and the audit.
// Literal statements with bound values only, as in sql_storage.cpp.
#include <ctime>
#include <map>

#include "server/storage/sql_storage.h"

namespace jr::server {

// Keeps moderator accounts, their desk sessions and the audit trail, and builds per-day figures. A
// method here leases a pooled connection and keeps it until it returns; set_moderator and
// remove_moderator also open a Transaction, so an account and its sessions change together or not
// at all. count_listen_today is the exception: it takes its caller's connection, so the day's
// tally joins the caller's transaction, and daily_counts later reads that tally back.
void SqlStorage::set_moderator(const std::string& name, const std::string& password_hash) {
  auto l = lease();
  Transaction t(*l);
  Query(*l,
        "INSERT INTO moderators(name, password_hash, created) VALUES(?, ?, ?) "
        "ON CONFLICT(name) DO UPDATE SET password_hash = excluded.password_hash")
      .bind(name, password_hash, static_cast<int64_t>(std::time(nullptr)))
      .run();
  // A changed password hash ends the moderator's sessions in the same commit, so none opened under
  // the old one outlives it.
  Query(*l, "DELETE FROM desk_sessions WHERE moderator = ?").bind(name).run();
  t.commit();
}

std::optional<std::string> SqlStorage::moderator_password_hash(const std::string& name) {
  auto l = lease();
  Query q(*l, "SELECT password_hash FROM moderators WHERE name = ?");
  q.bind(name);
  if (!q.row()) return std::nullopt;
  return q.text(0);
}

bool SqlStorage::remove_moderator(const std::string& name) {
  auto l = lease();
  Transaction t(*l);
  Query(*l, "DELETE FROM desk_sessions WHERE moderator = ?").bind(name).run();
  Query q(*l, "DELETE FROM moderators WHERE name = ?");
  q.bind(name).run();
  // False when no such name existed; the commit still goes through, with nothing deleted from
  // moderators.
  bool removed = q.changes() == 1;
  t.commit();
  return removed;
}

std::vector<std::string> SqlStorage::moderators() {
  auto l = lease();
  Query q(*l, "SELECT name FROM moderators ORDER BY name");
  std::vector<std::string> out;
  while (q.row()) out.push_back(q.text(0));
  return out;
}

void SqlStorage::add_desk_session(const std::string& token_hash, const std::string& moderator, int64_t now) {
  auto l = lease();
  Query(*l, "INSERT INTO desk_sessions(token_hash, moderator, created) VALUES(?, ?, ?)")
      .bind(token_hash, moderator, now)
      .run();
}

std::optional<DeskSession> SqlStorage::desk_session(const std::string& token_hash) {
  auto l = lease();
  Query q(*l, "SELECT moderator, created FROM desk_sessions WHERE token_hash = ?");
  q.bind(token_hash);
  if (!q.row()) return std::nullopt;
  // No age test happens here: created goes back so that the caller can judge the session's age.
  return DeskSession{q.text(0), q.i64(1)};
}

void SqlStorage::end_desk_session(const std::string& token_hash) {
  auto l = lease();
  Query(*l, "DELETE FROM desk_sessions WHERE token_hash = ?").bind(token_hash).run();
}

int64_t SqlStorage::end_desk_sessions_before(int64_t created_before) {
  auto l = lease();
  // A session created exactly at created_before stays.
  Query q(*l, "DELETE FROM desk_sessions WHERE created < ?");
  q.bind(created_before).run();
  return q.changes();
}

void SqlStorage::record_audit(const std::string& moderator, const std::string& action, int64_t joke,
                              const std::string& detail, int64_t now) {
  auto l = lease();
  Query(*l, "INSERT INTO audit(moderator, action, joke, detail, created) VALUES(?, ?, ?, ?, ?)")
      .bind(moderator, action, joke, detail, now)
      .run();
}

std::vector<AuditEntry> SqlStorage::audit_entries(int64_t limit) {
  auto l = lease();
  Query q(*l, "SELECT id, moderator, action, joke, detail, created FROM audit ORDER BY id DESC LIMIT ?");
  q.bind(limit);
  std::vector<AuditEntry> out;
  while (q.row()) {
    AuditEntry e;
    e.id = q.i64(0);
    e.moderator = q.text(1);
    e.action = q.text(2);
    e.joke = q.i64(3);
    e.detail = q.text(4);
    e.created = q.i64(5);
    out.push_back(std::move(e));
  }
  return out;
}

// Days are numbered from the Unix epoch in UTC: second 90000 falls in day 90000 / 86400 = 1. The
// first listen of a day makes its row with 1, later ones add to it.
void SqlStorage::count_listen_today(SqlConnection& c) {
  Query(c,
        "INSERT INTO daily_listens(day, listens) VALUES(?, 1) "
        "ON CONFLICT(day) DO UPDATE SET listens = daily_listens.listens + 1")
      .bind(static_cast<int64_t>(std::time(nullptr)) / 86400)
      .run();
}

std::vector<DayCounts> SqlStorage::daily_counts(int64_t since) {
  auto l = lease();
  std::map<int64_t, DayCounts> days;
  // Rounds since down to its day, so the first day is counted whole: 172900 gives day 2, and the
  // queries on created start at 172800.
  int64_t first = since / 86400;
  {
    Query q(*l,
            "SELECT created / 86400, COUNT(*) FROM jokes WHERE status = 'published' AND created >= ? "
            "GROUP BY created / 86400");
    q.bind(first * 86400);
    while (q.row()) days[q.i64(0)].published = q.i64(1);
  }
  {
    Query q(*l, "SELECT day, listens FROM daily_listens WHERE day >= ?");
    q.bind(first);
    while (q.row()) days[q.i64(0)].heard = q.i64(1);
  }
  {
    Query q(*l,
            "SELECT created / 86400, COUNT(*) FROM events WHERE kind = 'radio_play' AND created >= ? "
            "GROUP BY created / 86400");
    q.bind(first * 86400);
    while (q.row()) days[q.i64(0)].radio_starts = q.i64(1);
  }
  std::vector<DayCounts> out;
  // The map joins the three results by day and hands them out in ascending order; a day found in
  // none of them has no entry at all, not a zero one.
  for (auto& [day, c] : days) {
    c.day = day;
    out.push_back(c);
  }
  return out;
}

}  // namespace jr::server

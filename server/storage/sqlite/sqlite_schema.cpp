// Schema history of the SQLite store: each entry moves the database one version up. Existing
// entries never change; a new column or table is a new entry.
#include "server/storage/sqlite/sqlite_schema.h"

#include <stdexcept>
#include <vector>

#include "server/storage/sql_connection.h"

namespace jr::server {
namespace {

const std::vector<const char*>& migrations() {
  static const std::vector<const char*> m = {
      // 1: the first schema.
      R"sql(
CREATE TABLE installations(id INTEGER PRIMARY KEY, created INTEGER NOT NULL);
CREATE TABLE sessions(id INTEGER PRIMARY KEY, installation INTEGER NOT NULL, edition TEXT NOT NULL,
  verified_user TEXT, created INTEGER NOT NULL);
CREATE INDEX sessions_installation ON sessions(installation);
CREATE TABLE users(id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE, first_name TEXT NOT NULL,
  last_name TEXT NOT NULL, email TEXT NOT NULL, gender TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE tokens(hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id), created INTEGER NOT NULL);
CREATE TABLE jokes(id INTEGER PRIMARY KEY AUTOINCREMENT, edition TEXT NOT NULL, rank INTEGER,
  title TEXT NOT NULL, teller_name TEXT NOT NULL, teller_id TEXT NOT NULL, rate TEXT NOT NULL,
  background TEXT NOT NULL, created INTEGER NOT NULL, listens INTEGER NOT NULL DEFAULT 0,
  length_s INTEGER NOT NULL, votes_minus INTEGER NOT NULL DEFAULT 0, votes_plus INTEGER NOT NULL DEFAULT 0,
  strong INTEGER NOT NULL DEFAULT 0, loudness INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL,
  reports INTEGER NOT NULL DEFAULT 0, locale TEXT NOT NULL DEFAULT '', platform TEXT NOT NULL DEFAULT '',
  installation INTEGER NOT NULL DEFAULT 0);
CREATE INDEX jokes_list ON jokes(edition, status, rank);
CREATE TABLE votes(joke INTEGER NOT NULL, user_id TEXT NOT NULL, installation INTEGER NOT NULL,
  plus INTEGER NOT NULL, created INTEGER NOT NULL, PRIMARY KEY(joke, user_id));
CREATE INDEX votes_installation ON votes(installation);
CREATE TABLE plays(installation INTEGER NOT NULL, joke INTEGER NOT NULL, PRIMARY KEY(installation, joke)) WITHOUT ROWID;
CREATE TABLE reports(joke INTEGER NOT NULL, installation INTEGER NOT NULL, PRIMARY KEY(joke, installation)) WITHOUT ROWID;
CREATE TABLE events(id INTEGER PRIMARY KEY, kind TEXT NOT NULL, installation INTEGER NOT NULL,
  edition TEXT NOT NULL, detail TEXT NOT NULL, created INTEGER NOT NULL);
)sql",
      // 2: a content version per edition ('*': the per-edition counts) and named counters
      // (the last local Graph user id handed out).
      R"sql(
CREATE TABLE edition_versions(edition TEXT PRIMARY KEY, version INTEGER NOT NULL);
CREATE TABLE counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL);
INSERT INTO counters(name, value)
  SELECT 'graph_user', MAX(100001000000000, COALESCE(MAX(CAST(id AS INTEGER)), 0)) FROM users;
)sql",
      // 3: last-seen times for expiry after disuse, jokes a moderator approved (immune to
      // report-hiding), local test users with their login secret's hash, events by age.
      R"sql(
ALTER TABLE installations ADD COLUMN last_seen INTEGER NOT NULL DEFAULT 0;
UPDATE installations SET last_seen = created;
ALTER TABLE sessions ADD COLUMN last_seen INTEGER NOT NULL DEFAULT 0;
UPDATE sessions SET last_seen = created;
CREATE INDEX sessions_last_seen ON sessions(last_seen);
CREATE INDEX installations_last_seen ON installations(last_seen);
ALTER TABLE jokes ADD COLUMN reviewed INTEGER NOT NULL DEFAULT 0;
CREATE TABLE test_users(user_id TEXT PRIMARY KEY REFERENCES users(id), secret_hash TEXT NOT NULL);
CREATE INDEX events_created ON events(created);
)sql",
      // 4: the next rank of an edition found at once (seeding 100,000 jokes was quadratic).
      R"sql(
CREATE INDEX IF NOT EXISTS jokes_rank ON jokes(edition, rank);
)sql",
      // 5: the desk: moderators (argon2id hashes), their sessions (token hashes), the audit, and
      // jokes heard per day for its charts.
      R"sql(
CREATE TABLE moderators(name TEXT PRIMARY KEY, password_hash TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE desk_sessions(token_hash TEXT PRIMARY KEY, moderator TEXT NOT NULL REFERENCES moderators(name),
  created INTEGER NOT NULL);
CREATE TABLE audit(id INTEGER PRIMARY KEY, moderator TEXT NOT NULL, action TEXT NOT NULL, joke INTEGER NOT NULL,
  detail TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE daily_listens(day INTEGER PRIMARY KEY, listens INTEGER NOT NULL);
)sql",
      // 6: per-key limit counts that outlive a restart, in aligned windows.
      R"sql(
CREATE TABLE limit_counts(key TEXT NOT NULL, window_start INTEGER NOT NULL, count INTEGER NOT NULL,
  PRIMARY KEY(key, window_start));
)sql",
      // 7: the networks each installation was seen on (its recent ones).
      R"sql(
CREATE TABLE installation_networks(installation INTEGER NOT NULL, network TEXT NOT NULL, seen INTEGER NOT NULL,
  PRIMARY KEY(installation, network)) WITHOUT ROWID;
CREATE INDEX installation_networks_seen ON installation_networks(seen);
)sql",
  };
  return m;
}

}  // namespace

int sqlite_schema_version() {
  return static_cast<int>(migrations().size());
}

void migrate_sqlite(SqlConnection& c, const std::string& name) {
  // The version is read inside the write transaction, so two servers opening one new file
  // cannot both run the same step.
  for (;;) {
    Transaction t(c);
    int version = 0;
    {
      Query q(c, "PRAGMA user_version");
      if (q.row()) version = static_cast<int>(q.i64(0));
    }
    if (version > sqlite_schema_version())
      throw std::runtime_error("database " + name + " has a newer schema than this server knows");
    if (version == sqlite_schema_version()) return;
    c.exec(migrations()[static_cast<size_t>(version)]);
    c.exec("PRAGMA user_version=" + std::to_string(version + 1));
    t.commit();
  }
}

}  // namespace jr::server

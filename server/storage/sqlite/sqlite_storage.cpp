// SQLite storage (see sqlite_storage.h): the SQLite connection, its schema and the shared queries.
#include "server/storage/sqlite/sqlite_storage.h"

#include <sqlite3.h>

#include "server/storage/sqlite/sqlite_connection.h"
#include "server/storage/sqlite/sqlite_schema.h"

namespace jr::server {

SqliteStorage::SqliteStorage(const std::string& path, int64_t wal_cap)
    : SqlStorage([path, wal_cap] { return std::make_unique<SqliteConnection>(path, wal_cap); },
                 [path](SqlConnection& c) { migrate_sqlite(c, path); },
                 [path] { return std::make_unique<SqliteConnection>(path, 0, SqliteConnection::Mode::read_at_once); }),
      marks_(file_in_use()) {}

// The database file as SQLite names it (its full path, links resolved): its index sits beside
// it, whatever the path the server was given.
std::string SqliteStorage::file_in_use() {
  auto l = lease();
  auto* c = dynamic_cast<SqliteConnection*>(&*l);
  const char* name = c ? sqlite3_db_filename(c->db(), "main") : nullptr;
  return name ? name : "";
}

std::optional<AccessState> SqliteStorage::access_state_at_once(int64_t installation, int64_t alive_since,
                                                               const std::string& edition) {
  // The mark before the read: a commit in between makes it older than what was read, never newer.
  const auto mark = marks_.read();
  const auto now = AccessCache::Clock::now();
  if (mark)
    if (auto kept = access_cache_.find(installation, edition, alive_since, *mark, now)) return kept;
  auto st = SqlStorage::access_state_at_once(installation, alive_since, edition);
  if (st && mark) access_cache_.keep(installation, edition, alive_since, *mark, now, *st);
  marks_.check_file();
  return st;
}

int SqliteStorage::schema_version() {
  return sqlite_schema_version();
}

}  // namespace jr::server

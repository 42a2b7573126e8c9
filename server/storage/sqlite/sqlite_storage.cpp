// SQLite storage (see sqlite_storage.h): the SQLite connection, its schema and the shared queries.
#include "server/storage/sqlite/sqlite_storage.h"

#include "server/storage/sqlite/sqlite_connection.h"
#include "server/storage/sqlite/sqlite_schema.h"

namespace jr::server {

SqliteStorage::SqliteStorage(const std::string& path, int64_t wal_cap)
    : SqlStorage([path, wal_cap] { return std::make_unique<SqliteConnection>(path, wal_cap); },
                 [path](SqlConnection& c) { migrate_sqlite(c, path); },
                 [path] { return std::make_unique<SqliteConnection>(path, 0, SqliteConnection::Mode::read_at_once); }) {
}

int SqliteStorage::schema_version() {
  return sqlite_schema_version();
}

}  // namespace jr::server

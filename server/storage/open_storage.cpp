// The choice of store (see open_storage.h).
#include "server/storage/open_storage.h"

#include "server/storage/pg/pg_storage.h"
#include "server/storage/sqlite/sqlite_storage.h"

namespace jr::server {

// Tests db for a lower-case scheme at its very start and builds the matching store from the
// answer; through_pooler matters on the PostgreSQL branch alone and is ignored for SQLite.
bool is_postgres_uri(const std::string& db) {
  return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Storage> open_storage(const std::string& db, bool through_pooler) {
  if (is_postgres_uri(db))
    return std::make_unique<PgStorage>(db, through_pooler ? PgStatements::pooled : PgStatements::prepared);
  return std::make_unique<SqliteStorage>(db);
}

}  // namespace jr::server

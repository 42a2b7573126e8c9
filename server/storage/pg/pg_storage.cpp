// PostgreSQL storage (see pg_storage.h): the libpq connection, its schema and the shared queries.
#include "server/storage/pg/pg_storage.h"

#include "server/storage/pg/pg_connection.h"
#include "server/storage/pg/pg_schema.h"

namespace jr::server {

PgStorage::PgStorage(const std::string& conninfo, PgStatements statements)
    : SqlStorage([conninfo, statements] { return std::make_unique<PgConnection>(conninfo, statements); },
                 [](SqlConnection& c) { migrate_pg(c); }) {}

int PgStorage::schema_version() {
  return pg_schema_version();
}

}  // namespace jr::server

// The store of a cluster: one PostgreSQL database shared by every server process, migrated on
// open. Its content versions live in the database, so all processes see each other's writes.
#pragma once

#include <string>

#include "server/storage/pg/pg_connection.h"
#include "server/storage/sql_storage.h"

namespace jr::server {

class PgStorage final : public SqlStorage {
 public:
  // conninfo: a libpq URI (postgresql://user@host:port/db) or key=value string. Throws
  // std::runtime_error when the database cannot be reached or migrated. Through a pooler in
  // transaction mode, statements are shared by name (see PgStatements).
  explicit PgStorage(const std::string& conninfo, PgStatements statements = PgStatements::prepared);

  static int schema_version();  // the version a migrated database has
};

}  // namespace jr::server

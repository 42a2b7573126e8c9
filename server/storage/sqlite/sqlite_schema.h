// The SQLite schema as numbered migrations, kept in the database's user_version.
#pragma once

#include <string>

namespace jr::server {

class SqlConnection;

// The version a migrated database has.
int sqlite_schema_version();

// Moves the database up to sqlite_schema_version(), one transaction per step. Throws
// std::runtime_error when the database is newer than this server.
void migrate_sqlite(SqlConnection& c, const std::string& name);

}  // namespace jr::server

// The PostgreSQL schema as numbered migrations, kept in the table schema_version.
#pragma once

namespace jr::server {

class SqlConnection;

// The version a migrated database has.
int pg_schema_version();

// Moves the database up to pg_schema_version() in one transaction, under an advisory lock so
// that servers starting together migrate once. Throws std::runtime_error when the database is
// newer than this server.
void migrate_pg(SqlConnection& c);

}  // namespace jr::server

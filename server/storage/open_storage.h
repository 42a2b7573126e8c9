// Chooses the store from the --db setting: a postgresql:// (or postgres://) URI opens PostgreSQL,
// anything else is the path of a SQLite file.
#pragma once

#include <memory>
#include <string>

#include "server/storage/storage.h"

namespace jr::server {

bool is_postgres_uri(const std::string& db);

// Opens and migrates. Throws std::runtime_error on failure. through_pooler: PostgreSQL is reached
// through a pooler in transaction mode (PgBouncer), so no statement is kept on a connection.
std::unique_ptr<Storage> open_storage(const std::string& db, bool through_pooler = false);

}  // namespace jr::server

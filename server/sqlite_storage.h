// The embedded default store: one SQLite file (WAL journal), migrated on open.
#pragma once

#include <string>

#include "server/sql_storage.h"

namespace jr::server {

class SqliteStorage final : public SqlStorage {
 public:
  // Opens (creating when absent) and migrates the database. Throws std::runtime_error on failure.
  explicit SqliteStorage(const std::string& path);

  static int schema_version();  // the version a migrated database has
};

}  // namespace jr::server

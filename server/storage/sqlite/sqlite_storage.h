// The embedded default store: one SQLite file (WAL journal), migrated on open.
#pragma once

#include <cstdint>
#include <string>

#include "server/storage/sql_storage.h"

namespace jr::server {

class SqliteStorage final : public SqlStorage {
 public:
  // Opens (creating when absent) and migrates the database. Throws std::runtime_error on failure.
  // wal_cap: the size (bytes) at which the write-ahead log is checkpointed and truncated.
  explicit SqliteStorage(const std::string& path, int64_t wal_cap = 32 * 1024 * 1024);

  static int schema_version();  // the version a migrated database has
};

}  // namespace jr::server

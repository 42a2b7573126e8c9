// The embedded default store: one SQLite file (WAL journal), migrated on open.
#pragma once

#include <cstdint>
#include <string>

#include "server/storage/sql_storage.h"
#include "server/storage/sqlite/access_cache.h"
#include "server/storage/sqlite/wal_mark.h"

namespace jr::server {

class SqliteStorage final : public SqlStorage {
 public:
  // Opens (creating when absent) and migrates the database. Throws std::runtime_error on failure.
  // wal_cap: the size (bytes) at which the write-ahead log is checkpointed and truncated.
  explicit SqliteStorage(const std::string& path, int64_t wal_cap = 32 * 1024 * 1024);

  static int schema_version();  // the version a migrated database has

  // Answered from memory while nothing was committed to the file since the same read (by this
  // process or any other: the log's index tells, see wal_mark.h), for at most a second.
  std::optional<AccessState> access_state_at_once(int64_t installation, int64_t alive_since,
                                                  const std::string& edition) override;

 private:
  std::string file_in_use();
  WalMarkReader marks_;
  AccessCache access_cache_;
};

}  // namespace jr::server

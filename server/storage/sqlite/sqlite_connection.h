// One SQLite database handle behind the SqlConnection interface: WAL journal, a busy wait
// instead of "database is locked", and its statements prepared once and kept. The log is
// checkpointed as it grows and reset once it reaches its cap, so it cannot grow without bound
// under a steady stream of readers. A read-at-once connection only reads and never waits: a lock
// it would have to wait for fails its statement at once (for a quick path that can go elsewhere).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "server/storage/sql_connection.h"

struct sqlite3;

namespace jr::server {

class SqliteStatement;

class SqliteConnection final : public SqlConnection {
 public:
  static constexpr int64_t kDefaultWalCap = 32 * 1024 * 1024;
  enum class Mode { read_write, read_at_once };
  // Opens (creating when absent; read_at_once: an existing database, read-only, no busy wait).
  // Throws std::runtime_error on failure. wal_cap: the log's size (bytes) at which it is
  // checkpointed whole and truncated; slow readers can hold it past the cap, never much past
  // twice the cap.
  explicit SqliteConnection(const std::string& path, int64_t wal_cap = kDefaultWalCap, Mode mode = Mode::read_write);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  void exec(const std::string& sql) override;
  void begin() override { exec("BEGIN IMMEDIATE"); }
  void commit() override { exec("COMMIT"); }
  void rollback() noexcept override;
  SqlStatement& statement(const char* sql) override;

  sqlite3* db() { return db_; }

 private:
  static int on_commit(void* self, sqlite3* db, const char* name, int pages);
  sqlite3* db_ = nullptr;
  int cap_pages_ = 0;
  std::map<const char*, std::unique_ptr<SqliteStatement>> cache_;  // one entry per call site
};

}  // namespace jr::server

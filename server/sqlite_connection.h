// One SQLite database handle behind the SqlConnection interface: WAL journal, a busy wait
// instead of "database is locked", and its statements prepared once and kept.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "server/sql_connection.h"

struct sqlite3;

namespace jr::server {

class SqliteStatement;

class SqliteConnection final : public SqlConnection {
 public:
  // Opens (creating when absent). Throws std::runtime_error on failure.
  explicit SqliteConnection(const std::string& path);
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
  sqlite3* db_ = nullptr;
  std::map<const char*, std::unique_ptr<SqliteStatement>> cache_;  // one entry per call site
};

}  // namespace jr::server

// The SQLite wrapper (see sqlite_connection.h): values are always bound, never spliced into SQL.
#include "server/sqlite_connection.h"

#include <sqlite3.h>

#include <stdexcept>

namespace jr::server {

// Wraps a prepared SQLite statement and the database handle that creates it. SqliteConnection
// opens and configures the handle, prepares a statement the first time its SQL pointer is seen,
// and returns the same one, reset, on later calls. Callers bind from index 1, step, and read
// columns from index 0. Failures in opening, preparing, stepping and exec become
// std::runtime_error.
class SqliteStatement final : public SqlStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
  }
  ~SqliteStatement() override { sqlite3_finalize(st_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  void bind_int(int index, int64_t value) override { sqlite3_bind_int64(st_, index, value); }
  void bind_text(int index, std::string_view value) override {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before
    // step().
    sqlite3_bind_text(st_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  void bind_null(int index) override { sqlite3_bind_null(st_, index); }
  bool step() override {
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("sqlite step: ") + sqlite3_errmsg(db_));
  }
  int64_t int_at(int col) const override { return sqlite3_column_int64(st_, col); }
  std::string text_at(int col) const override {
    const unsigned char* t = sqlite3_column_text(st_, col);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  bool null_at(int col) const override { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
  // Counts for the latest write on the connection, so read it before another statement runs.
  int64_t changes() const override { return sqlite3_changes64(db_); }
  void reset() override {
    sqlite3_reset(st_);
    // sqlite3_reset keeps the bound values; without this call an unbound parameter would reuse the
    // previous one.
    sqlite3_clear_bindings(st_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

SqliteConnection::SqliteConnection(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // A failed open can still allocate a handle, and the destructor does not run after a throwing
    // constructor.
    sqlite3_close(db_);
    throw std::runtime_error("cannot open database " + path + ": " + msg);
  }
  sqlite3_busy_timeout(db_, 10000);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  // SQLite leaves foreign keys off by default, and the setting belongs to the connection.
  exec("PRAGMA foreign_keys=ON");
}

SqliteConnection::~SqliteConnection() {
  // Statements must be finalized first, otherwise sqlite3_close refuses to close the handle.
  cache_.clear();
  sqlite3_close(db_);
}

void SqliteConnection::exec(const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw std::runtime_error("sqlite: " + msg);
  }
}

void SqliteConnection::rollback() noexcept {
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

SqlStatement& SqliteConnection::statement(const char* sql) {
  // Looks up the pointer, not the characters, so sql must stay valid and unchanged as long as the
  // connection.
  auto it = cache_.find(sql);
  if (it == cache_.end()) it = cache_.emplace(sql, std::make_unique<SqliteStatement>(db_, sql)).first;
  it->second->reset();
  return *it->second;
}

}  // namespace jr::server

// The SQLite wrapper (see sqlite_connection.h): values are always bound, never spliced into SQL.
#include "server/storage/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace jr::server {

namespace {
constexpr int kBusyWaitMs = 10000;
}  // namespace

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
  int64_t changes() const override { return sqlite3_changes64(db_); }
  void reset() override {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

SqliteConnection::SqliteConnection(const std::string& path, int64_t wal_cap, Mode mode) {
  // Before SQLite's first use in the process: no count of its memory, so its allocations take no
  // process-wide lock (every statement of every thread allocates). Later calls change nothing.
  static const int unused = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)unused;
  const bool at_once = mode == Mode::read_at_once;
  const int flags = (at_once ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open database " + path + ": " + msg);
  }
  // Read at once: no busy handler, so a lock held elsewhere is an error at once, never a wait;
  // it never writes, so it never checkpoints either. The journal mode is the database's (WAL).
  if (at_once) return;
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  exec("PRAGMA foreign_keys=ON");
  // A passive checkpoint every 1,000 pages as SQLite does by default, and a whole one that
  // truncates the log when it reaches its cap (waiting, like any writer, for the readers).
  exec("PRAGMA journal_size_limit=" + std::to_string(wal_cap));
  int page = 4096;
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      page = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  cap_pages_ = static_cast<int>(std::max<int64_t>(wal_cap / std::max(page, 512), 16));
  sqlite3_wal_hook(db_, &SqliteConnection::on_commit, this);
}

int SqliteConnection::on_commit(void* self, sqlite3* db, const char* name, int pages) {
  auto* c = static_cast<SqliteConnection*>(self);
  if (pages >= c->cap_pages_) {
    // At the cap a short wait for the readers of older frames, so a steady stream of them does
    // not stall this writer; the further past it, the longer the wait, and at twice the cap as
    // long as any writer waits: the log never grows much past twice its cap.
    int over = pages - c->cap_pages_;
    int wait = over >= c->cap_pages_ ? kBusyWaitMs : 20 + static_cast<int>(int64_t{2000} * over / c->cap_pages_);
    sqlite3_busy_timeout(db, wait);
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db, kBusyWaitMs);
  } else if (pages >= std::min(1000, c->cap_pages_ / 2))
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

SqliteConnection::~SqliteConnection() {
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
  auto it = cache_.find(sql);
  if (it == cache_.end()) it = cache_.emplace(sql, std::make_unique<SqliteStatement>(db_, sql)).first;
  it->second->reset();
  return *it->second;
}

}  // namespace jr::server

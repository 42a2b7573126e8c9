// SQLite persistence of the key-value stores: a table of (store, key, value) rows; a save is
// one IMMEDIATE transaction with synchronous=FULL so a completed save survives a killed process.
#include "platform/desktop/store_backend.h"

#include <SDL.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>

namespace jr::platform::desktop {

namespace {
// The constructor opens the database and checks it; if that fails, it renames the file aside and
// tries once more with a new one. When no attempt succeeds db_ stays null, the state load and save
// test first: load then gives an empty map and save gives false. Both carry a StoreValue through
// the kind column, which tells a number from text. Prepared statements live in scoped Stmt
// objects, finalised before the connection closes or a save's transaction ends.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv ("
    " store TEXT NOT NULL, key TEXT NOT NULL,"
    " kind INTEGER NOT NULL,"  // 1: a number in num (NULL for NaN, which SQLite cannot hold); 0:
                               // txt
    " num REAL, txt TEXT,"
    " PRIMARY KEY (store, key))";

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Owns one prepared statement. A failed prepare leaves s null, which callers test through the bool
// conversion; sqlite3_finalize accepts null, so the destructor needs no check.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
  }
  ~Stmt() { sqlite3_finalize(s); }
  explicit operator bool() const { return s != nullptr; }
};
}  // namespace

std::string default_data_dir() {
  std::string dir;
  // An empty variable counts as unset. A value without a final slash gets one, so /tmp/jr becomes
  // /tmp/jr/; SDL's path already ends in a separator.
  if (const char* env = std::getenv("JOKERADIO_DATA_DIR"); env && *env) {
    dir = env;
    if (dir.back() != '/') dir += '/';
  } else if (char* p = SDL_GetPrefPath("jokeradio", "jokeradio")) {
    dir = p;
    SDL_free(p);
  } else {
    const char* home = std::getenv("HOME");
    dir = std::string(home ? home : ".") + "/.local/share/jokeradio/";
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

SqliteStoreBackend::SqliteStoreBackend(const std::string& path) : path_(path) {
  if (open_and_check()) return;
  // A failed open can still leave a handle in db_, and so does a failed check; it has to be
  // released before the second open overwrites it.
  close();
  // The file is not a database we can read: keep it for inspection, start empty.
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
  std::string aside = path_ + ".unreadable-" + stamp;
  std::error_code ec;
  std::filesystem::rename(path_, aside, ec);
  // The journal files take the same new name, so they stay paired with the old database and a
  // fresh one at path_ does not meet a stale WAL. Either may be absent, so their errors are
  // ignored; only the main file's rename decides.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ec2;
    std::filesystem::rename(path_ + suffix, aside + suffix, ec2);
  }
  if (ec) {
    std::cerr << "jokeradio: the store file " << path_ << " cannot be read and could not be moved ("
              << ec.message() << "); starting with empty stores that are not saved\n";
    return;
  }
  moved_aside_ = aside;
  std::cerr << "jokeradio: the store file " << path_ << " cannot be read; moved it to " << aside
            << " and started with empty stores\n";
  if (!open_and_check()) {
    close();
    std::cerr << "jokeradio: cannot create a new store file at " << path_
              << "; the stores are not saved\n";
  }
}

SqliteStoreBackend::~SqliteStoreBackend() {
  close();
}

void SqliteStoreBackend::close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqliteStoreBackend::open_and_check() {
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK)
    return false;
  sqlite3_busy_timeout(db_, 2000);
  // A file that is not a database fails on its first read: the journal pragma reads the header.
  if (!exec(db_, "PRAGMA journal_mode=WAL")) return false;
  if (!exec(db_, "PRAGMA synchronous=FULL")) return false;
  if (!exec(db_, kSchema)) return false;
  // quick_check answers with the single row "ok" for a sound file and with descriptions of
  // problems otherwise, so the first row is enough.
  Stmt check(db_, "PRAGMA quick_check");
  if (!check || sqlite3_step(check.s) != SQLITE_ROW) return false;
  const unsigned char* verdict = sqlite3_column_text(check.s, 0);
  if (!verdict || std::string(reinterpret_cast<const char*>(verdict)) != "ok") return false;
  Stmt probe(db_, "SELECT count(*) FROM kv");
  return probe && sqlite3_step(probe.s) == SQLITE_ROW;
}

std::map<std::string, StoreValue> SqliteStoreBackend::load(const std::string& store) {
  std::map<std::string, StoreValue> out;
  if (!db_) return out;
  Stmt q(db_, "SELECT key, kind, num, txt FROM kv WHERE store = ?1");
  if (!q) return out;
  sqlite3_bind_text(q.s, 1, store.data(), static_cast<int>(store.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(q.s) == SQLITE_ROW) {
    // The text is fetched before its byte count, because the fetch may convert the value and
    // change its size. The explicit length keeps embedded zero bytes.
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(q.s, 0)));
    if (sqlite3_column_int(q.s, 1) == 1) {
      out[key] =
          sqlite3_column_type(q.s, 2) == SQLITE_NULL ? std::nan("") : sqlite3_column_double(q.s, 2);
    } else {
      const unsigned char* t = sqlite3_column_text(q.s, 3);
      out[key] = std::string(t ? reinterpret_cast<const char*>(t) : "",
                             static_cast<size_t>(sqlite3_column_bytes(q.s, 3)));
    }
  }
  return out;
}

bool SqliteStoreBackend::save(const std::string& store,
                              const std::map<std::string, std::optional<StoreValue>>& changes) {
  if (!db_) return false;
  // IMMEDIATE takes the write lock here, so a save that cannot get it within the 2000 ms busy
  // timeout fails before changing a row.
  if (!exec(db_, "BEGIN IMMEDIATE")) return false;
  bool ok = true;
  {
    Stmt put(db_,
             "INSERT OR REPLACE INTO kv (store, key, kind, num, txt) VALUES (?1, ?2, ?3, ?4, ?5)");
    Stmt del(db_, "DELETE FROM kv WHERE store = ?1 AND key = ?2");
    ok = put && del;
    for (auto it = changes.begin(); ok && it != changes.end(); ++it) {
      const auto& [key, value] = *it;
      // A change without a value deletes its key; deleting a key that has no row still ends in
      // SQLITE_DONE and counts as success.
      sqlite3_stmt* s = value ? put.s : del.s;
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
      sqlite3_bind_text(s, 1, store.data(), static_cast<int>(store.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (value) {
        if (const double* d = std::get_if<double>(&*value)) {
          sqlite3_bind_int(s, 3, 1);
          if (std::isnan(*d))
            sqlite3_bind_null(s, 4);
          else
            sqlite3_bind_double(s, 4, *d);
          sqlite3_bind_null(s, 5);
        } else {
          const std::string& t = std::get<std::string>(*value);
          sqlite3_bind_int(s, 3, 0);
          sqlite3_bind_null(s, 4);
          // The text outlives the step: SQLite reads it in place (a copy of a kept joke list
          // would add its whole size to the peak memory).
          sqlite3_bind_text(s, 5, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
        }
      }
      ok = sqlite3_step(s) == SQLITE_DONE;
    }
  }
  if (ok && exec(db_, "COMMIT")) return true;
  // A failed COMMIT can leave the transaction open, and the next BEGIN on this connection would
  // then fail. Rolling back undoes the whole set of changes, not just the failing one.
  exec(db_, "ROLLBACK");
  return false;
}

}  // namespace jr::platform::desktop

// The desktop stores: one SQLite database file in the user's data folder (WAL journal, one
// transaction per save). A file that cannot be read is moved aside and the stores start empty.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/store.h"

struct sqlite3;

namespace jr::platform::desktop {

class SqliteStoreBackend : public StoreBackend {
 public:
  // Opens (or creates) the database at path. Never throws for a bad file: it is renamed to
  // path + ".unreadable-<time>" with a line on stderr, and a fresh database takes its place.
  explicit SqliteStoreBackend(const std::string& path);
  ~SqliteStoreBackend() override;
  SqliteStoreBackend(const SqliteStoreBackend&) = delete;
  SqliteStoreBackend& operator=(const SqliteStoreBackend&) = delete;

  std::map<std::string, StoreValue> load(const std::string& store) override;
  bool save(const std::string& store,
            const std::map<std::string, std::optional<StoreValue>>& changes) override;

  const std::string& path() const { return path_; }
  // Where an unreadable file was moved on opening; empty when none was.
  const std::string& moved_aside() const { return moved_aside_; }
  bool usable() const { return db_ != nullptr; }

 private:
  bool open_and_check();
  void close();
  std::string path_;
  std::string moved_aside_;
  sqlite3* db_ = nullptr;
};

// The folder for the app's data: $JOKERADIO_DATA_DIR when set, else SDL's per-user folder
// (XDG data home on Linux). Ends in "/"; created when missing.
std::string default_data_dir();

}  // namespace jr::platform::desktop

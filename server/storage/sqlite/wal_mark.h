// Whether anyone committed to a WAL database since a moment, told without a lock or a read
// transaction: every commit rewrites the header of the log's index (the "-shm" file all
// connections share, in every process), so an unchanged header means an unchanged database.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jr::server {

// The index header as it stood: its last frame, the log's salts and running checksums.
using WalMark = std::array<unsigned char, 48>;

// The mark in the first bytes of an index file: two copies of the header, which a writer updates
// one after the other; copies that differ (a commit under way), a header not yet set up or too
// few bytes give nullopt (not known: read the database).
std::optional<WalMark> wal_mark_of(std::string_view index_head);

class WalMarkReader {
 public:
  // The index is database_path + "-shm"; an empty path (a database with no file) has none.
  explicit WalMarkReader(std::string database_path);
  ~WalMarkReader();
  WalMarkReader(const WalMarkReader&) = delete;
  WalMarkReader& operator=(const WalMarkReader&) = delete;
  // The mark now (one pread of the index), or nullopt when it cannot be told. Thread-safe.
  std::optional<WalMark> read() const;
  // Opens the index again when the file at its path is no longer the one held open (the last
  // connection anywhere closed and another made it anew). For one thread at a time (the slow
  // path, after a real read); read() may run meanwhile.
  void check_file();

 private:
  std::string path_;
  std::atomic<int> fd_{-1};
};

}  // namespace jr::server

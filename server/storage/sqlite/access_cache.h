// Access states read at once, kept with the database's change mark of their read: while the mark
// stands (nobody, in this process or another, committed since) and for at most a second, the
// same installation's access is answered from memory instead of a read transaction.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/storage/sqlite/wal_mark.h"
#include "server/storage/storage.h"

namespace jr::server {

class AccessCache {
 public:
  using Clock = std::chrono::steady_clock;
  // A bound on what the mark cannot see (a database file swapped under a running server).
  static constexpr std::chrono::milliseconds kMaxAge{1000};
  static constexpr size_t kMaxEntries = 4096;
  // Heard and voted jokes kept in all (8 bytes each): a listener of most of a big edition holds
  // many, so the bound is on them too, not only on the entries.
  static constexpr size_t kMaxIds = 1 << 20;

  // What a read with these arguments now gives, when a kept read tells it: the same mark, not
  // older than kMaxAge, read for the same edition with a window that began no later (a session
  // that has since aged out of the window is left out, as the read would leave it).
  std::optional<AccessState> find(int64_t installation, std::string_view edition, int64_t alive_since,
                                  const WalMark& mark, Clock::time_point now);
  // Keeps a read made under `mark` (taken before the read began). A new mark drops every entry
  // kept under another one: none of them can be told again.
  void keep(int64_t installation, std::string_view edition, int64_t alive_since, const WalMark& mark,
            Clock::time_point read_at, const AccessState& state);
  size_t size();

 private:
  struct Entry {
    std::string edition;
    int64_t alive_since = 0;
    Clock::time_point read_at;
    AccessState state;
  };
  std::mutex mutex_;
  std::optional<WalMark> mark_;
  std::unordered_map<int64_t, Entry> entries_;
  size_t ids_ = 0;  // heard and voted ids of every entry
};

}  // namespace jr::server

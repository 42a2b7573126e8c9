// The WAL index's header as a change mark (see wal_mark.h). The layout is SQLite's documented
// wal-index format: two 48-byte copies of the header at the start of the "-shm" file, in the
// host's byte order; byte 12 of a copy is isInit.
#include "server/storage/sqlite/wal_mark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace jr::server {

namespace {
constexpr size_t kHeader = std::tuple_size_v<WalMark>;
constexpr size_t kIsInit = 12;
}  // namespace

std::optional<WalMark> wal_mark_of(std::string_view index_head) {
  if (index_head.size() < 2 * kHeader) return std::nullopt;
  if (std::memcmp(index_head.data(), index_head.data() + kHeader, kHeader) != 0) return std::nullopt;
  if (index_head[kIsInit] != 1) return std::nullopt;
  WalMark m;
  std::memcpy(m.data(), index_head.data(), kHeader);
  return m;
}

WalMarkReader::WalMarkReader(std::string database_path)
    : path_(database_path.empty() ? std::string() : std::move(database_path) + "-shm") {
  if (!path_.empty()) fd_.store(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
}

WalMarkReader::~WalMarkReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<WalMark> WalMarkReader::read() const {
  const int fd = fd_.load(std::memory_order_acquire);
  if (fd < 0) return std::nullopt;
  char head[2 * kHeader];
  ssize_t n = ::pread(fd, head, sizeof head, 0);
  if (n != static_cast<ssize_t>(sizeof head)) return std::nullopt;
  return wal_mark_of(std::string_view(head, sizeof head));
}

void WalMarkReader::check_file() {
  if (path_.empty()) return;
  struct stat at_path = {};
  struct stat held = {};
  const int fd = fd_.load(std::memory_order_acquire);
  if (::stat(path_.c_str(), &at_path) != 0) return;
  if (fd >= 0 && ::fstat(fd, &held) == 0 && held.st_ino == at_path.st_ino && held.st_dev == at_path.st_dev) return;
  const int fresh = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fresh < 0) return;
  // The new file takes the old one's number in one step (dup2), so a read() at the same time
  // reads one file or the other, never a closed or reused descriptor.
  if (fd >= 0) {
    ::dup2(fresh, fd);
    ::close(fresh);
  } else if (int none = -1; !fd_.compare_exchange_strong(none, fresh, std::memory_order_acq_rel)) {
    ::close(fresh);
  }
}

}  // namespace jr::server

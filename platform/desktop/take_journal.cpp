// The desktop's take journal on a POSIX file: O_APPEND writes, fdatasync after each record.
#include "platform/desktop/take_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace jr::platform::desktop {

namespace fmt = take_journal_format;

DesktopTakeJournal::DesktopTakeJournal(std::string path) : path_(std::move(path)) {}

DesktopTakeJournal::~DesktopTakeJournal() {
  close_file();
}

void DesktopTakeJournal::close_file() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void DesktopTakeJournal::write_durably(const std::string& bytes) {
  if (fd_ < 0) return;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A full disk: stop journaling this take rather than leave a torn record behind more.
      close_file();
      return;
    }
    done += static_cast<size_t>(n);
  }
  ::fdatasync(fd_);
}

void DesktopTakeJournal::begin() {
  close_file();
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  write_durably(fmt::header());
}

void DesktopTakeJournal::append(const float* samples, int64_t count, double level) {
  write_durably(fmt::samples_record(samples, count, level));
}

void DesktopTakeJournal::set_title(const std::string& title) {
  if (fd_ < 0) fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);  // a kept take
  write_durably(fmt::title_record(title));
}

std::optional<KeptTake> DesktopTakeJournal::load() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return fmt::read(bytes);
}

void DesktopTakeJournal::discard() {
  close_file();
  ::unlink(path_.c_str());
}

}  // namespace jr::platform::desktop

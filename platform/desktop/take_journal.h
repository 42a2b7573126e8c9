// The desktop's take journal: one append-only file in the data folder, each record flushed to
// the disk before the call returns, so a kill or a power loss keeps all but the last block.
#pragma once

#include <string>

#include "platform/devices/take_journal.h"

namespace jr::platform::desktop {

class DesktopTakeJournal : public TakeJournal {
 public:
  explicit DesktopTakeJournal(std::string path);
  ~DesktopTakeJournal() override;
  DesktopTakeJournal(const DesktopTakeJournal&) = delete;
  DesktopTakeJournal& operator=(const DesktopTakeJournal&) = delete;

  void begin() override;
  void append(const float* samples, int64_t count, double level) override;
  void set_title(const std::string& title) override;
  std::optional<KeptTake> load() override;
  void discard() override;

 private:
  void write_durably(const std::string& bytes);
  void close_file();

  std::string path_;
  int fd_ = -1;
};

}  // namespace jr::platform::desktop

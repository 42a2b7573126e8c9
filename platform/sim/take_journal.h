// The simulated take journal: the journal's bytes in memory, which outlive a controller so that
// a test can restart the app on them, or cut them to play a kill in the middle of a write.
#pragma once

#include "platform/devices/take_journal.h"

namespace jr::sim {

class SimTakeJournal : public platform::TakeJournal {
 public:
  void begin() override;
  void append(const float* samples, int64_t count, double level) override;
  void set_title(const std::string& title) override;
  std::optional<platform::KeptTake> load() override;
  void discard() override;

  std::string& bytes() { return bytes_; }  // what a real device would have on its disk

 private:
  std::string bytes_;
};

}  // namespace jr::sim

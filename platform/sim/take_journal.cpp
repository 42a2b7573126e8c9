// The simulated take journal: the shared record format kept in memory.
#include "platform/sim/take_journal.h"

namespace jr::sim {

namespace fmt = platform::take_journal_format;

void SimTakeJournal::begin() {
  bytes_ = fmt::header();
}

void SimTakeJournal::append(const float* samples, int64_t count, double level) {
  if (bytes_.empty()) bytes_ = fmt::header();
  bytes_ += fmt::samples_record(samples, count, level);
}

void SimTakeJournal::set_title(const std::string& title) {
  if (bytes_.empty()) return;  // no take to name
  bytes_ += fmt::title_record(title);
}

std::optional<platform::KeptTake> SimTakeJournal::load() {
  return fmt::read(bytes_);
}

void SimTakeJournal::discard() {
  bytes_.clear();
}

}  // namespace jr::sim

// The listener ring (see listener_history.h).
#include "server/desk/listener_history.h"

#include <algorithm>

namespace jr::server {

// Keeps a day's peaks in a ring where each cell remembers its slot number, so a stale cell is
// reset on writing and read as zero.
void ListenerHistory::sample(int64_t now, int64_t listeners) {
  int64_t slot = now / kSlotSeconds;
  size_t i = static_cast<size_t>(slot % static_cast<int64_t>(kSlots));
  std::lock_guard lock(mutex_);
  if (slot_of_[i] != slot) {
    slot_of_[i] = slot;
    peak_[i] = 0;
  }
  peak_[i] = std::max(peak_[i], listeners);
}

std::vector<double> ListenerHistory::last_day(int64_t now) {
  int64_t last = now / kSlotSeconds;
  std::vector<double> out;
  std::lock_guard lock(mutex_);
  // Slots 288 apart share a cell: 289 and 1 both use cell 1, and the stored number tells them
  // apart.
  for (int64_t slot = last - static_cast<int64_t>(kSlots) + 1; slot <= last; ++slot) {
    size_t i = static_cast<size_t>(slot % static_cast<int64_t>(kSlots));
    out.push_back(slot_of_[i] == slot ? static_cast<double>(peak_[i]) : 0.0);
  }
  return out;
}

}  // namespace jr::server

// Listeners of this server's live radio over the last day: the largest count seen in each
// five-minute slot, kept in memory (a ring of 288 slots). Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace jr::server {

class ListenerHistory {
 public:
  static constexpr int64_t kSlotSeconds = 300;
  static constexpr size_t kSlots = 288;

  void sample(int64_t now, int64_t listeners);
  // The last day's slots up to now, oldest first; slots never sampled count as zero.
  std::vector<double> last_day(int64_t now);

 private:
  std::mutex mutex_;
  std::vector<int64_t> slot_of_ = std::vector<int64_t>(kSlots, -1);
  std::vector<int64_t> peak_ = std::vector<int64_t>(kSlots, 0);
};

}  // namespace jr::server

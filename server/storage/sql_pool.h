// When a connection pool may try again to open a database connection after failures: a pure
// schedule (50 ms, doubling to 1 s), so a database that is away costs one attempt per step.
#pragma once

#include <algorithm>
#include <chrono>

namespace jr::server {

class OpenBackoff {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kFirst{50};
  static constexpr std::chrono::milliseconds kMost{1000};

  // The wait after the given number of failures in a row (0: none).
  static std::chrono::milliseconds delay_after(int failures) {
    if (failures <= 0) return std::chrono::milliseconds{0};
    auto d = kFirst;
    for (int i = 1; i < failures && d < kMost; ++i) d *= 2;
    return std::min(d, kMost);
  }
  bool may_try(Clock::time_point now) const { return failures_ == 0 || now >= next_; }
  void failed(Clock::time_point now) {
    ++failures_;
    next_ = now + delay_after(failures_);
  }
  void succeeded() { failures_ = 0; }
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
  Clock::time_point next_{};
};

}  // namespace jr::server

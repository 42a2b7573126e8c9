// The simulated live stream: records every opened address and plays an endless silent or tone
// source, or fails on the next scheduler turn (never inside open), as the test scripts it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/devices/stream_opener.h"
#include "platform/scheduler.h"

namespace jr::sim {

class SimStreamOpener : public jr::platform::StreamOpener {
 public:
  explicit SimStreamOpener(jr::platform::Scheduler& scheduler) : scheduler_(&scheduler) {}
  // A copy keeps its own record of the streams opened (a harness saves the phone and sets it
  // back): dropping them in one leaves the other's as they were.
  SimStreamOpener(const SimStreamOpener& other);
  SimStreamOpener& operator=(const SimStreamOpener& other);

  std::unique_ptr<jr::platform::MixerSource> open(
      const std::string& url, std::function<void(const std::string& error)> on_failure) override;

  // Scripts the next opens (kept until changed). Default: succeed with silence.
  void succeed_silent();
  void succeed_tone(double hz = 440, double amplitude = 0.25);
  void fail_with(const std::string& error);
  // Every stream opened so far stops (reads as ended) and reports `error` on the next turn.
  void drop_all(const std::string& error);

  const std::vector<std::string>& opened() const { return opened_; }

  struct Live;  // shared between an opened source and the opener

 private:
  jr::platform::Scheduler* scheduler_;  // a pointer, so that a saved copy can be assigned back
  enum class Mode { Silent, Tone, Fail } mode_ = Mode::Silent;
  double hz_ = 440, amplitude_ = 0.25;
  std::string error_;
  std::vector<std::string> opened_;
  std::vector<std::shared_ptr<Live>> live_;
};

}  // namespace jr::sim

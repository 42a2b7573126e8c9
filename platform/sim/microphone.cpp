// The simulated microphone: scripted permission, blocks fed by the test.
#include "platform/sim/microphone.h"

namespace jr::sim {

using jr::platform::MicPermission;

void SimMicrophone::request_permission(std::function<void(bool granted)> on_result) {
  ++requests_;
  // The request is parked and permission() keeps its present value until answer_permission() is
  // called.
  if (answer_ == Answer::Ask) {
    waiting_.push_back(std::move(on_result));
    return;
  }
  // The answer is fixed at the time of the request, so a later set_answer() does not alter it.
  // permission() changes only when the scheduled turn runs, just before the callback.
  const bool granted = answer_ == Answer::Grant;
  scheduler_->after(0, [this, granted, fn = std::move(on_result)] {
    permission_ = granted ? MicPermission::Granted : MicPermission::Denied;
    if (fn) fn(granted);
  });
}

void SimMicrophone::answer_permission(bool granted) {
  permission_ = granted ? MicPermission::Granted : MicPermission::Denied;
  // The list is emptied before any callback runs, so one that asks again under Answer::Ask waits
  // for the next answer instead of growing the list being walked.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& fn : waiting) {
    if (fn) fn(granted);
  }
}

void SimMicrophone::set_silence_level(double level, int timeout_ms) {
  silence_level_ = level;
  silence_timeout_ = timeout_ms;
}

void SimMicrophone::start(std::function<void(const float* samples, int count)> on_block) {
  ++starts_;
  on_block_ = std::move(on_block);
  capturing_ = true;
}

void SimMicrophone::stop() {
  capturing_ = false;
  on_block_ = nullptr;
}

bool SimMicrophone::feed(std::span<const float> samples, double activity_level) {
  // A refused block leaves activity_level() as it was.
  if (!capturing_ || !on_block_) return false;
  activity_ = activity_level;
  auto handler = on_block_;  // the handler may stop or restart capture
  handler(samples.data(), static_cast<int>(samples.size()));
  return true;
}

}  // namespace jr::sim

// The simulated microphone: the permission answer is scripted, and the test feeds sample blocks
// with their activity level, which reach the capture handler at once.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "platform/devices/microphone.h"
#include "platform/scheduler.h"

namespace jr::sim {

class SimMicrophone : public jr::platform::Microphone {
 public:
  // How the user answers a permission request: at once (on the next scheduler turn) with
  // yes or no, or not until the test calls answer_permission().
  enum class Answer { Grant, Deny, Ask };

  explicit SimMicrophone(jr::platform::Scheduler& scheduler) : scheduler_(&scheduler) {}

  bool available() const override { return available_; }
  jr::platform::MicPermission permission() const override { return permission_; }
  void request_permission(std::function<void(bool granted)> on_result) override;
  void set_gain(double gain_0_100) override { gain_ = gain_0_100; }
  void set_silence_level(double level, int timeout_ms) override;
  void set_loopback(bool to_speaker) override { loopback_ = to_speaker; }
  void start(std::function<void(const float* samples, int count)> on_block) override;
  void stop() override;
  bool capturing() const override { return capturing_; }
  double activity_level() const override { return activity_; }

  // Script.
  void set_available(bool a) { available_ = a; }
  void set_permission(jr::platform::MicPermission p) { permission_ = p; }
  void set_answer(Answer a) { answer_ = a; }
  // Answers the requests waiting under Answer::Ask (each gets the answer, now).
  void answer_permission(bool granted);
  // Delivers one block to the capture handler now (nothing when not capturing); the block's
  // activity level becomes activity_level(). Returns whether a handler took it.
  bool feed(std::span<const float> samples, double activity_level);
  bool feed_silence(int count) { return feed(std::vector<float>(static_cast<size_t>(count)), 0); }

  // Records.
  double gain() const { return gain_; }
  double silence_level() const { return silence_level_; }
  int silence_timeout_ms() const { return silence_timeout_; }
  bool loopback() const { return loopback_; }
  int permission_requests() const { return requests_; }
  int starts() const { return starts_; }
  size_t waiting_requests() const { return waiting_.size(); }

 private:
  jr::platform::Scheduler* scheduler_;  // a pointer, so that a saved copy can be assigned back
  bool available_ = true;
  jr::platform::MicPermission permission_ = jr::platform::MicPermission::Unknown;
  Answer answer_ = Answer::Grant;
  std::vector<std::function<void(bool)>> waiting_;
  std::function<void(const float*, int)> on_block_;
  bool capturing_ = false;
  double gain_ = 50, silence_level_ = 10, activity_ = -1;
  int silence_timeout_ = 2000;
  bool loopback_ = false;
  int requests_ = 0, starts_ = 0;
};

}  // namespace jr::sim

// The microphone in the browser: getUserMedia with echo cancellation, noise suppression and
// automatic gain off (the activity level reads raw levels), through the jr-mic worklet of the
// sound context at 44,100 Hz, in blocks of 2048 mono samples on the page's thread.
#pragma once

#include <functional>
#include <vector>

#include "platform/devices/microphone.h"

namespace jr::platform::web {

class WebMicrophone : public Microphone {
 public:
  WebMicrophone();
  ~WebMicrophone() override;
  WebMicrophone(const WebMicrophone&) = delete;
  WebMicrophone& operator=(const WebMicrophone&) = delete;

  // False on a page the browser does not trust with the microphone (plain http off this
  // machine) or without one; a press on record then only shows why.
  bool available() const override;
  MicPermission permission() const override { return permission_; }
  // Opens the capture (which asks the person); a refusal shows a message in the page's language
  // and answers false. A granted capture stays open, silent until start().
  void request_permission(std::function<void(bool granted)> on_result) override;
  void set_gain(double gain_0_100) override { gain_ = gain_0_100; }
  void set_silence_level(double level, int timeout_ms) override;
  void set_loopback(bool to_speaker) override { loopback_ = to_speaker; }
  void start(std::function<void(const float* samples, int count)> on_block) override;
  void stop() override;
  bool capturing() const override { return capturing_; }
  double activity_level() const override { return activity_; }

  // From the page's script.
  void on_permission(bool granted);
  void on_block(const float* samples, int count);

 private:
  MicPermission permission_ = MicPermission::Unknown;
  std::vector<std::function<void(bool)>> waiting_;
  std::function<void(const float*, int)> on_block_;
  bool capturing_ = false, loopback_ = false;
  double gain_ = 50, silence_level_ = 0, activity_ = -1;
  int silence_timeout_ms_ = 2000;
  std::vector<float> block_;
};

}  // namespace jr::platform::web

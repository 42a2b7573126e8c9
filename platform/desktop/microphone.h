// The desktop microphone: SDL capture of mono float at 44,100 Hz, delivered in blocks on the
// main thread with a loudness figure per block. A WAV can stand in for the voice (scripts, tests).
#pragma once

#include <SDL.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/mic_level.h"
#include "platform/devices/microphone.h"

namespace jr::platform::desktop {

// The activity level of a block, measured as on every platform (platform/audio/mic_level.h).
using jr::platform::activity_of_block;

// Reads a WAV file (any format SDL reads) as mono float at 44,100 Hz; empty on failure (error
// gets the reason).
std::vector<float> load_wav_mono_44100(const std::string& path, std::string* error = nullptr);

class DesktopMicrophone : public Microphone {
 public:
  static constexpr int kBlockFrames = 2048;

  DesktopMicrophone() = default;
  ~DesktopMicrophone() override;
  DesktopMicrophone(const DesktopMicrophone&) = delete;
  DesktopMicrophone& operator=(const DesktopMicrophone&) = delete;

  bool available() const override { return true; }
  MicPermission permission() const override { return permission_; }
  void request_permission(std::function<void(bool granted)> on_result) override;
  void set_gain(double gain_0_100) override { gain_ = gain_0_100; }
  // Kept for the app to read back; the desktop delivers every block and never suppresses
  // silence (the app asks for level 0, no suppression, anyway).
  void set_silence_level(double level, int timeout_ms) override;
  // Kept only: a desktop plays through its one output, there is no earpiece to route away from.
  void set_loopback(bool to_speaker) override { loopback_ = to_speaker; }
  void start(std::function<void(const float* samples, int count)> on_block) override;
  void stop() override;
  bool capturing() const override { return capturing_; }
  double activity_level() const override { return activity_; }

  // Delivers captured blocks (and answers a permission request). Call once per main-loop turn.
  void service();
  // The next samples come from this WAV instead of the device, at the pace of real time;
  // false when it cannot be read.
  bool feed_wav(const std::string& path, std::string* error = nullptr);
  void feed_samples(std::vector<float> samples);
  // No device: blocks of silence at the pace of real time (headless runs).
  void use_device(bool on) { use_device_ = on; }
  // Without a device, blocks come at the pace of this clock (ms) instead of real time.
  void use_clock(std::function<double()> now_ms) { clock_ms_ = std::move(now_ms); }
  bool loopback() const { return loopback_; }
  double gain() const { return gain_; }

 private:
  void deliver(const float* samples, int count);
  MicPermission permission_ = MicPermission::Unknown;
  std::vector<std::function<void(bool)>> permission_waiting_;
  std::function<void(const float*, int)> on_block_;
  bool capturing_ = false;
  bool loopback_ = false;
  bool use_device_ = true;
  double gain_ = 50, silence_level_ = 10, activity_ = -1;
  int silence_timeout_ms_ = 2000;
  SDL_AudioDeviceID device_ = 0;
  std::deque<float> fed_;
  std::vector<float> pending_;  // captured samples not yet a whole block
  std::chrono::steady_clock::time_point started_{};
  std::function<double()> clock_ms_;
  double clock_started_ms_ = 0;
  int64_t paced_frames_ = 0;
  uint64_t run_ = 0;  // counts starts, so a restart inside a handler is seen  // frames delivered
                      // since start when no device is used
};

}  // namespace jr::platform::desktop

// The desktop sound output: one SDL device at 44,100 Hz stereo float, kept a few blocks ahead
// with SDL_QueueAudio from the main thread; the mixer's positions follow the frames played.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/devices/audio_out.h"

namespace jr::platform::desktop {

class DesktopAudioOut : public AudioOut {
 public:
  // block_frames: the device's buffer; ahead_frames: how much mixed sound is kept queued.
  explicit DesktopAudioOut(int block_frames = 1024, int ahead_frames = 4096);
  ~DesktopAudioOut() override;
  DesktopAudioOut(const DesktopAudioOut&) = delete;
  DesktopAudioOut& operator=(const DesktopAudioOut&) = delete;

  bool open() const { return device_ != 0; }
  // With no channel playing nothing is mixed or queued: the device plays silence from an empty
  // queue and that dry spell is not an underrun.
  void service(Mixer& mixer) override;
  // How long the main loop may sleep before service() must run again so that the queue never
  // runs dry: until only two device blocks are left; infinity while no channel plays.
  double ms_until_service(const Mixer& mixer) const;

  int64_t frames_queued_total() const { return queued_total_; }
  int64_t frames_played() const;
  // Times the queue ran dry after sound had started (each dry spell counts once).
  int underruns() const { return underruns_; }
  // Pauses/resumes the device (the app keeps playing in the background, so only tests use it).
  void pause(bool on);
  // Runs on a clock of the app's own (ms; a simulated one for --virtual-time): the sound is
  // consumed as that clock moves, without the device.
  void use_clock(std::function<double()> now_ms) { clock_ms_ = std::move(now_ms); }

 private:
  SDL_AudioDeviceID device_ = 0;
  int block_frames_, ahead_frames_;
  int64_t queued_total_ = 0;
  int underruns_ = 0;
  bool dry_ = false;
  std::vector<float> buffer_;
  std::chrono::steady_clock::time_point started_{};
  std::function<double()> clock_ms_;
  double clock_started_ms_ = 0;
};

}  // namespace jr::platform::desktop

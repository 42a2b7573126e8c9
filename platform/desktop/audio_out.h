// The desktop sound output: one SDL device at 44,100 Hz stereo float, kept a few blocks ahead
// with SDL_QueueAudio from the main thread; the mixer's positions follow the frames played.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/audio_out.h"

namespace jr::platform::desktop {

class DesktopAudioOut : public AudioOut {
 public:
  // block_frames: the device's buffer; ahead_frames: how much mixed sound is kept queued.
  explicit DesktopAudioOut(int block_frames = 1024, int ahead_frames = 4096);
  ~DesktopAudioOut() override;
  DesktopAudioOut(const DesktopAudioOut&) = delete;
  DesktopAudioOut& operator=(const DesktopAudioOut&) = delete;

  bool open() const { return device_ != 0; }
  void service(Mixer& mixer) override;

  int64_t frames_queued_total() const { return queued_total_; }
  int64_t frames_played() const;
  // Times the queue ran dry after sound had started (each dry spell counts once).
  int underruns() const { return underruns_; }
  // Pauses/resumes the device (the app keeps playing in the background, so only tests use it).
  void pause(bool on);

 private:
  SDL_AudioDeviceID device_ = 0;
  int block_frames_, ahead_frames_;
  int64_t queued_total_ = 0;
  int underruns_ = 0;
  bool dry_ = false;
  std::vector<float> buffer_;
  std::chrono::steady_clock::time_point started_{};
};

}  // namespace jr::platform::desktop

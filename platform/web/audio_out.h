// Sound out in the browser: one AudioContext at 44,100 Hz with the jr-out worklet, fed blocks
// of mixed frames from the app thread; the worklet reports the frames heard. Browsers start the
// context suspended: the end of the first tap resumes it. With nothing to play, the context sleeps.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/devices/audio_out.h"
#include "platform/web/idle_rules.h"

namespace jr::platform::web {

class WebAudioOut : public AudioOut {
 public:
  // 8192 frames ahead (186 ms) in blocks of 2048, one block per report of the worklet: the page
  // wakes some 21 times a second for the sound, with at least 139 ms still queued when it does.
  explicit WebAudioOut(int64_t ahead_frames = 8192, int64_t block_frames = 2048);
  // Mixes blocks until ahead_frames are queued in the worklet and reports the frames heard to
  // the mixer. While the context is not running (before the first tap) the sound is consumed at
  // the clock's pace, so positions and ends of sounds still move.
  void service(Mixer& mixer) override;
  int underruns() const;
  bool running() const;
  // Whether the context sleeps because nothing has played for a while.
  bool resting() const { return rest_ == AudioRest::parked; }
  // Called from a user gesture's handler: creates or resumes the context.
  static void resume_on_gesture();

 private:
  int64_t ahead_frames_, block_frames_;
  int64_t sent_total_ = 0;
  double clock_start_ms_ = -1;
  int64_t clock_frames_ = 0;
  int64_t played_base_ = 0;  // frames counted before the worklet started
  double silent_since_ms_ = -1;
  AudioRest rest_ = AudioRest::feeding;
  std::vector<float> buffer_;
};

}  // namespace jr::platform::web

// The sound output device: pulls mixed frames from the Mixer and plays them.
#pragma once

#include "platform/audio/mixer.h"

namespace jr::platform {

class AudioOut {
 public:
  virtual ~AudioOut() = default;
  // Keeps the device fed a few blocks ahead and reports played frames to the mixer
  // (Mixer::played). Called on the app thread once per main-loop turn (desktop) or as the
  // simulated clock moves (simulator).
  virtual void service(Mixer& mixer) = 0;
};

}  // namespace jr::platform

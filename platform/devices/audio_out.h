// The sound output device: pulls mixed frames from the Mixer and plays them.
#pragma once

#include <functional>
#include <memory>
#include <string>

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

// Opens the live radio stream: an MP3 over HTTP decoded as it arrives. The source it returns
// is played through the mixer; on_failure runs on the app thread when the stream cannot be
// opened or decoded (the source then reads as ended).
class StreamOpener {
 public:
  virtual ~StreamOpener() = default;
  virtual std::unique_ptr<MixerSource> open(
      const std::string& url, std::function<void(const std::string& error)> on_failure) = 0;
};

}  // namespace jr::platform

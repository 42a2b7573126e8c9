// The live radio stream's opener, a device each platform implements (curl on the desktop,
// fetch in the browser, scripted in the simulator); what it opens plays through the mixer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/mixer.h"

namespace jr::platform {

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

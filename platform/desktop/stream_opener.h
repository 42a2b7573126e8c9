// The live radio on the desktop: an MP3 stream over HTTP (libcurl multi) decoded as it arrives
// (libmpg123 in feed mode) into 44,100 Hz stereo float frames that the mixer plays.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/devices/stream_opener.h"

namespace jr::platform::desktop {

class DesktopStreamOpener : public StreamOpener {
 public:
  explicit DesktopStreamOpener(std::string ca_file = {});
  ~DesktopStreamOpener() override;
  DesktopStreamOpener(const DesktopStreamOpener&) = delete;
  DesktopStreamOpener& operator=(const DesktopStreamOpener&) = delete;

  std::unique_ptr<MixerSource> open(
      const std::string& url, std::function<void(const std::string& error)> on_failure) override;

  // Moves the transfers along, decodes what arrived, pauses a stream that is far ahead of the
  // player, and reports failures. Call once per main-loop turn on the app thread.
  void service();
  size_t open_streams() const { return streams_.size(); }

  struct State;  // shared by a stream's transfer and its mixer source

 private:
  CURLM* multi_ = nullptr;
  std::string ca_file_;
  std::vector<std::shared_ptr<State>> streams_;
};

}  // namespace jr::platform::desktop

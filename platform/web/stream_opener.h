// The live radio in the browser: a streamed fetch whose body is read piece by piece into the
// shared MP3 feed decoder (platform/audio/stream_feed), played through the mixer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/stream_feed.h"
#include "platform/devices/stream_opener.h"

namespace jr::platform::web {

class WebStreamOpener : public StreamOpener {
 public:
  WebStreamOpener();
  ~WebStreamOpener() override;
  WebStreamOpener(const WebStreamOpener&) = delete;
  WebStreamOpener& operator=(const WebStreamOpener&) = delete;

  std::unique_ptr<MixerSource> open(
      const std::string& url, std::function<void(const std::string& error)> on_failure) override;
  // Pauses reading a stream far ahead of the player, resumes it, reports failures, drops the
  // streams the mixer let go of. Once per main-loop turn.
  void service();
  size_t open_streams() const { return streams_.size(); }

  // From the page's script.
  void on_data(int id, const unsigned char* data, size_t size);
  void on_end(int id, const char* error);

 private:
  struct Stream {
    std::shared_ptr<StreamFeed> feed = std::make_shared<StreamFeed>();
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::function<void(const std::string&)> on_failure;
    bool paused = false, reported = false, transfer_done = false;
  };
  std::map<int, Stream> streams_;
  int next_ = 1;
};

}  // namespace jr::platform::web

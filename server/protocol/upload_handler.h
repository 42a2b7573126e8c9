// The upload of a recording: checks the command's fields, inflates the zlib body with its cap,
// checks the WAV, encodes MP3, stores the joke and answers "trimite", "trimite_approval" or
// "trimite_failed" with a text in the edition's language.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/http/rate_limit.h"
#include "server/media/media_store.h"
#include "server/protocol/sessions.h"
#include "server/storage/storage.h"

namespace jr::server {

class UploadHandler {
 public:
  UploadHandler(Storage& storage, MediaStore& media, Sessions& sessions);
  // peer: the client's address. Uploads that would be held for moderation count against the
  // quotas of their installation and address, and all held files against a total.
  std::string handle(std::string_view command, std::string_view body, const std::string& peer = "");

 private:
  Storage& storage_;
  MediaStore& media_;
  Sessions& sessions_;
  RateLimiter by_installation_, by_address_;
  // Bytes held in the last day by newcomers together and by each network (see HoldVerdict).
  struct DayBytes {
    int64_t start = 0;
    uint64_t bytes = 0;
  };
  uint64_t held_today(DayBytes& d, int64_t now);
  std::mutex held_mutex_;
  DayBytes newcomer_bytes_;
  std::unordered_map<std::string, DayBytes> network_bytes_;
};

}  // namespace jr::server

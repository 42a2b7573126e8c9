// The upload of a recording: checks the command's fields, inflates the zlib body with its cap,
// checks the WAV, encodes MP3, stores the joke and answers "trimite", "trimite_approval" or
// "trimite_failed" with a text in the edition's language.
#pragma once

#include <string>
#include <string_view>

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
  // The bytes held of one edition: its pending and hidden jokes' files.
  uint64_t edition_held_bytes(const std::string& edition_code);

  RateLimiter by_installation_, by_address_;
};

}  // namespace jr::server

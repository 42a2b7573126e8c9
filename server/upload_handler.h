// The upload of a recording: checks the command's fields, inflates the zlib body with its cap,
// checks the WAV, encodes MP3, stores the joke and answers "trimite", "trimite_approval" or
// "trimite_failed" with a text in the edition's language.
#pragma once

#include <string>
#include <string_view>

#include "server/media_store.h"
#include "server/protocol.h"
#include "server/storage.h"

namespace jr::server {

class UploadHandler {
 public:
  UploadHandler(Storage& storage, MediaStore& media, Protocol& protocol);
  std::string handle(std::string_view command, std::string_view body);

 private:
  Storage& storage_;
  MediaStore& media_;
  Protocol& protocol_;
};

}  // namespace jr::server

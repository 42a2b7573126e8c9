// Reads and checks the fields of an upload command ("trimite|session|title|loop|rate|length|
// locale|country|activity|platform|installation|identity"), before the body is looked at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "server/base/editions.h"

namespace jr::server {

struct UploadFields {
  int64_t session = 0;
  std::string title;       // cleaned, 2..35 characters
  std::string background;  // "backgr_1" .. "backgr_4"
  std::string rate;        // normalised text, 1 .. 1.3
  int64_t length_s = 0;
  std::string locale;
  const Edition* edition = nullptr;
  int64_t activity = 0;  // 0 .. 100
  std::string platform;
  int64_t installation = 0;
  std::string identity;  // the rest of the command: it may hold "|" itself
};

struct UploadFieldError {
  UploadRefusal why;
  const Edition* edition;  // known when the country field could be read, for the message language
};

std::variant<UploadFields, UploadFieldError> parse_upload_fields(std::string_view command);

// Longest take the app sends: under 3 minutes.
inline constexpr int64_t kMaxTakeSeconds = 180;

}  // namespace jr::server

// What a request must pass before its body is read: no request body comes compressed (the body
// limit counts bytes on the wire, so an inflated body would have none). Pure; the HTTP core
// calls it on the request's headers as soon as they are parsed.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jr::server {

struct Admission {
  bool admitted = true;
  int status = 200;         // the refusal's status when not admitted
  std::string_view reason;  // the refusal's plain-text body
};

// One header as parsed (any case in the name). A refusal here ends the request.
Admission admit_header(std::string_view name, std::string_view value);

// All headers of a request: the first refusal, or admitted.
Admission request_admission(const std::vector<std::pair<std::string, std::string>>& headers);

}  // namespace jr::server

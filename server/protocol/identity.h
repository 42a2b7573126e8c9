// Reads the identity string (`fb_response`) that comes with every ordinary request.
// It only claims a user id; whether the claim holds is decided by the verified session.
#pragma once

#include <string>
#include <string_view>

namespace jr::server {

struct ClaimedIdentity {
  enum class Kind { none, anonymous, user } kind = Kind::none;
  std::string user_id;  // digits only, set for Kind::user
};

// "0|0|0|0|0|0|0|0" -> none; "Anonym" -> anonymous; "123|0|0|0|0|0|FB" or the seven-field login
// form -> user 123. A first field that is not a plain number is never taken as a user id.
ClaimedIdentity parse_identity(std::string_view fb_response);

// The secure form "user id|token|FB".
struct SecureCredentials {
  bool well_formed = false;
  std::string user_id;
  std::string token;
};
SecureCredentials parse_secure(std::string_view fb_response);

}  // namespace jr::server

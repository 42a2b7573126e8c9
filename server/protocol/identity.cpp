// Parsing of the identity strings (see identity.h).
// Pure: no storage, no logging; a token never leaves the returned struct.
#include "server/protocol/identity.h"

#include "server/base/text_fields.h"

namespace jr::server {

namespace {
bool contains_anonym(std::string_view text) {
  return fold_case(text).find("anonym") != std::string::npos;
}
}  // namespace

ClaimedIdentity parse_identity(std::string_view fb_response) {
  ClaimedIdentity id;
  if (contains_anonym(fb_response)) {
    id.kind = ClaimedIdentity::Kind::anonymous;
    return id;
  }
  auto fields = split_fields(fb_response);
  auto n = parse_id(fields[0]);
  if (!n || *n == 0) return id;
  id.kind = ClaimedIdentity::Kind::user;
  id.user_id = std::to_string(*n);
  return id;
}

SecureCredentials parse_secure(std::string_view fb_response) {
  SecureCredentials c;
  auto fields = split_fields(fb_response);
  if (fields.size() != 3 || fields[2] != "FB") return c;
  auto n = parse_id(fields[0]);
  if (!n || *n == 0 || fields[1].empty() || fields[1].size() > 512) return c;
  c.well_formed = true;
  c.user_id = std::to_string(*n);
  c.token = fields[1];
  return c;
}

}  // namespace jr::server

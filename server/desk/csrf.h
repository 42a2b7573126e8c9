// The desk's CSRF token: derived from the session's own secret token (SHA-256 under a fixed
// label), so each session has its own and a token taken from another session never matches.
#pragma once

#include <string>
#include <string_view>

namespace jr::server {

std::string csrf_token(std::string_view session_token);  // 64 hex digits
// Constant-time comparison of the token a form sent with the session's.
bool csrf_matches(std::string_view session_token, std::string_view sent);

}  // namespace jr::server

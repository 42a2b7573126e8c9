// The desk's session cookie (see session_cookie.h).
#include "server/desk/session_cookie.h"

#include <cstdint>

namespace jr::server {

// Writes the cookie that carries the session token and finds it again in a request; Max-Age should
// match the session's lifetime.
std::string session_cookie(const std::string& token, int64_t max_age_s) {
  return std::string(kDeskCookie) + "=" + token + "; Path=/desk/; Max-Age=" + std::to_string(max_age_s) +
         "; Secure; HttpOnly; SameSite=Strict";
}

// Name and path must equal those set at sign-in, or the browser keeps the old cookie.
std::string cleared_session_cookie() {
  return std::string(kDeskCookie) + "=; Path=/desk/; Max-Age=0; Secure; HttpOnly; SameSite=Strict";
}

// For "a=1; jr_desk=x" the first part fails on its name, the second loses its leading space and
// yields "x".
std::string cookie_value(std::string_view header, std::string_view name) {
  size_t pos = 0;
  while (pos < header.size()) {
    size_t end = header.find(';', pos);
    if (end == std::string_view::npos) end = header.size();
    std::string_view part = header.substr(pos, end - pos);
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    // Splitting at the first '=' keeps later ones in the value.
    size_t eq = part.find('=');
    if (eq != std::string_view::npos && part.substr(0, eq) == name) return std::string(part.substr(eq + 1));
    pos = end + 1;
  }
  return "";
}

}  // namespace jr::server

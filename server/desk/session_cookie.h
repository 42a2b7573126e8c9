// The desk's session cookie: Secure, HttpOnly, SameSite=Strict, on /desk/ only; and reading
// one cookie out of a request's Cookie header. Pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace jr::server {

inline constexpr const char* kDeskCookie = "jr_desk";

std::string session_cookie(const std::string& token, int64_t max_age_s);
std::string cleared_session_cookie();
// The value of the named cookie in a Cookie header ("a=1; jr_desk=x"); "" when absent.
std::string cookie_value(std::string_view cookie_header, std::string_view name);

}  // namespace jr::server

// Unguessable numbers and tokens from OpenSSL's random generator, and the token hash that is
// stored instead of the token itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace jr::server {

std::string random_token();                      // 64 hex digits
int64_t random_session_number();                 // 100,000,000 .. 2,147,483,646: fits the app's int
int64_t random_installation_number();            // 10^14 .. 10^15 - 1: exact in a double, printed whole
std::string token_hash(std::string_view token);  // SHA-256, hex

}  // namespace jr::server

// Moderators' passwords: hashed with argon2id (libsodium's crypto_pwhash_str, salt and cost kept in
// the hash string), checked in constant time. Only the hash is ever stored.
#pragma once

#include <string>
#include <string_view>

namespace jr::server {

// interactive: libsodium's interactive limits (64 MiB, a fraction of a second), for real
// moderators; light: its minimum, for test fixtures that sign in many times.
enum class PasswordCost { interactive, light };

inline constexpr size_t kMinPasswordLength = 10;

// Throws std::runtime_error when the library cannot start or the memory is not there.
std::string hash_password(std::string_view password, PasswordCost cost = PasswordCost::interactive);
// False for a wrong password and for anything that is not an argon2id hash.
bool password_matches(const std::string& hash, std::string_view password);

}  // namespace jr::server

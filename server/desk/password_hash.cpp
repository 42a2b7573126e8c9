// argon2id hashing of moderators' passwords through libsodium (see password_hash.h).
#include "server/desk/password_hash.h"

#include <sodium.h>

#include <stdexcept>

namespace jr::server {

namespace {
// Hashes and checks passwords with libsodium, which both functions start first; sodium_init() may
// be called repeatedly and returns 1 when already done.
void start_sodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}
}  // namespace

std::string hash_password(std::string_view password, PasswordCost cost) {
  start_sodium();
  char out[crypto_pwhash_STRBYTES];
  unsigned long long ops =
      cost == PasswordCost::light ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  size_t mem = cost == PasswordCost::light ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  // The salt is drawn inside this call, so hashing one password twice gives different strings.
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("not enough memory to hash the password");
  return out;
}

bool password_matches(const std::string& hash, std::string_view password) {
  start_sodium();
  // The string must leave room for its terminating zero within crypto_pwhash_STRBYTES.
  if (hash.rfind("$argon2id$", 0) != 0 || hash.size() >= crypto_pwhash_STRBYTES) return false;
  // Cost and salt are read from the hash, so hashes of either cost can be checked.
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace jr::server

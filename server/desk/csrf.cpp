// CSRF tokens bound to the desk session (see csrf.h).
#include "server/desk/csrf.h"

#include <openssl/crypto.h>

#include "server/secrets.h"

namespace jr::server {

std::string csrf_token(std::string_view session_token) {
  return token_hash("desk-csrf|" + std::string(session_token));
}

bool csrf_matches(std::string_view session_token, std::string_view sent) {
  if (session_token.empty()) return false;
  std::string expected = csrf_token(session_token);
  return sent.size() == expected.size() && CRYPTO_memcmp(expected.data(), sent.data(), expected.size()) == 0;
}

}  // namespace jr::server

// Random values and hashing through OpenSSL (see secrets.h).
// A failing random generator is fatal: the server must not hand out guessable sessions.
#include "server/secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace jr::server {

namespace {
// Writes the high four bits of a byte first, so 0x0f becomes "0f" and the result is exactly 2n
// characters.
std::string hex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s.push_back(digits[p[i] >> 4]);
    s.push_back(digits[p[i] & 15]);
  }
  return s;
}
void fill(unsigned char* p, int n) {
  // RAND_bytes returns 1 only on success; throwing here keeps callers from using a buffer that was
  // not filled.
  if (RAND_bytes(p, n) != 1) throw std::runtime_error("random generator failed");
}
}  // namespace

std::string random_token() {
  unsigned char b[32];
  fill(b, sizeof b);
  return hex(b, sizeof b);
}

int64_t random_session_number() {
  unsigned char b[8];
  fill(b, sizeof b);
  uint64_t v = 0;
  for (unsigned char c : b) v = (v << 8) | c;
  // The remainder is 0 to 2,047,483,646, so the sum ends at 2,147,483,646. Drawing 64 bits for so
  // small a range leaves the modulo bias negligible.
  return 100'000'000 + static_cast<int64_t>(v % (2'147'483'647ull - 100'000'000ull));
}

int64_t random_installation_number() {
  unsigned char b[8];
  fill(b, sizeof b);
  uint64_t v = 0;
  for (unsigned char c : b) v = (v << 8) | c;
  // The largest remainder, 899,999,999,999,999, gives 999,999,999,999,999, which is below 2^53.
  return 100'000'000'000'000 + static_cast<int64_t>(v % 900'000'000'000'000ull);
}

std::string token_hash(std::string_view token) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(token.data(), token.size(), md, &len, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("hash failed");
  return hex(md, len);
}

}  // namespace jr::server

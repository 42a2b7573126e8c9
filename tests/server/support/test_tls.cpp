// Self-signed certificate for tests (see test_tls.h): an EC P-256 key and a certificate with
// the subject alternative name IP:127.0.0.1, valid for one day.
#include "support/test_tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace jr::server::test {

// Makes a P-256 key and an X.509 certificate in memory, signs the certificate with that same key,
// and writes both as PEM files into dir, which must already exist. The two string arguments are
// outputs that receive the full file paths for the server's options.
void write_self_signed(const std::string& dir, std::string& cert_path, std::string& key_path) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) throw std::runtime_error("key generation failed");
  X509* x = X509_new();
  // The version field counts from zero, so 2 means X.509 v3, the version that may carry
  // extensions.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  X509_gmtime_adj(X509_getm_notBefore(x), -60);
  X509_gmtime_adj(X509_getm_notAfter(x), 86400);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  for (const char* ext : {"subjectAltName=IP:127.0.0.1", "basicConstraints=critical,CA:TRUE"}) {
    std::string e = ext;
    auto eq = e.find('=');
    X509_EXTENSION* xe = X509V3_EXT_conf(nullptr, &ctx, e.substr(0, eq).c_str(), e.substr(eq + 1).c_str());
    // X509_add_ext stores a copy, so this one is freed in each round.
    X509_add_ext(x, xe, -1);
    X509_EXTENSION_free(xe);
  }
  // Signing comes last because the signature covers every field and extension set above.
  X509_sign(x, key, EVP_sha256());
  cert_path = dir + "/cert.pem";
  key_path = dir + "/key.pem";
  FILE* f = std::fopen(cert_path.c_str(), "w");
  PEM_write_X509(f, x);
  std::fclose(f);
  f = std::fopen(key_path.c_str(), "w");
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(x);
  EVP_PKEY_free(key);
}

}  // namespace jr::server::test

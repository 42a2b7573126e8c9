// A throw-away self-signed certificate for 127.0.0.1, made with OpenSSL in the test itself, so
// the secure endpoint can be tested without tools/setup having run.
#pragma once

#include <string>

namespace jr::server::test {

// Writes cert.pem and key.pem into dir; the certificate also serves as the client's CA file.
void write_self_signed(const std::string& dir, std::string& cert_path, std::string& key_path);

}  // namespace jr::server::test

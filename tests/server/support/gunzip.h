// The test's own reading of a gzip body (zlib's inflate with the gzip wrapper), so a test
// checks the server's compression against the library rather than against itself.
#pragma once

#include <string>

namespace jr::server::test {

// The whole inflated body; a non-test failure is recorded when the stream does not end cleanly
// (a trailer whose CRC or length does not match, a cut stream) or bytes follow it.
std::string gunzip(const std::string& gz);

}  // namespace jr::server::test

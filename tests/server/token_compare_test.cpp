// Header names and codings compare without regard to ASCII case only.
#include "server/http/token_compare.h"

#include <gtest/gtest.h>

#include <string_view>

namespace jr::server {
namespace {

TEST(SameToken, AsciiLettersFoldEveryOtherByteCountsAsItIs) {
  struct Case {
    std::string_view a, b;
    bool same;
  } cases[] = {
      {"Content-Length", "content-length", true},
      {"CONTENT-LENGTH", "content-lengtH", true},
      {"chunked", "Chunked", true},
      {"", "", true},
      {"content-length", "content-lengthx", false},
      {"content_length", "content-length", false},
      {"\xC4", "\xE4", false},  // Latin-1 letters do not fold
      {"[", "{", false},        // nor do the bytes 32 apart from letters
  };
  for (const auto& c : cases) EXPECT_EQ(same_token(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace jr::server

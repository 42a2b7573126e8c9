// gzip bodies inflated by zlib for the tests, with a failure recorded on a bad stream.
#include "support/gunzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace jr::server::test {

std::string gunzip(const std::string& gz) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 16 + 15), Z_OK);
  std::string out(1 << 20, '\0'), all;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  z.avail_in = static_cast<uInt>(gz.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_NO_FLUSH);
    all.append(out.data(), out.size() - z.avail_out);
  }
  EXPECT_EQ(rc, Z_STREAM_END);  // the CRC and length of the trailer matched
  EXPECT_EQ(z.avail_in, 0u);    // nothing after the stream
  inflateEnd(&z);
  return all;
}

}  // namespace jr::server::test

// Request framing on raw heads, the core's one-request parse, and the per-address connection
// rules, by tables of cases.
#include "server/http/request_framing.h"

#include <gtest/gtest.h>

#include "server/http/connection_cap.h"

namespace jr::server {
namespace {

std::string head(const std::string& fields) {
  return "POST /en/req.php HTTP/1.1\r\nHost: x\r\n" + fields + "\r\n";
}

TEST(RequestFraming, RefusesEveryBodyFramingButOnePlainLength) {
  struct Case {
    const char* fields;
    int status;
  } cases[] = {
      {"", 0},
      {"Content-Length: 12\r\n", 0},
      {"Content-Length:12\r\n", 0},
      {"Content-Length: 0\r\n", 0},
      {"content-length: 7 \r\n", 0},  // whitespace around a value is not part of it
      {"Transfer-Encoding: chunked\r\n", 411},
      {"transfer-encoding: CHUNKED\r\n", 411},
      {"Transfer-Encoding: gzip, chunked\r\n", 411},
      {"Transfer-Encoding: chunked, identity\r\n", 400},
      {"Transfer-Encoding: xchunked\r\n", 400},
      {"Transfer-Encoding: identity\r\n", 400},
      {"Transfer-Encoding: identity\r\nContent-Length: 5\r\n", 400},
      {"Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", 400},
      {"Transfer-Encoding:\r\n chunked\r\n", 400},  // folded
      {"Content-Length: 5\r\n\tX: y\r\n", 400},
      {"X-Note: a\r\n b\r\n", 400},
      {"Content-Length: 5\r\nContent-Length: 5\r\n", 400},
      {"Content-Length: 5\r\nContent-Length: 6\r\n", 400},
      {"Content-Length: 5\r\nContent-Length: 05\r\n", 400},
      {"Content-Length: 5, 5\r\n", 400},
      {"Content-Length: +5\r\n", 400},
      {"Content-Length: -1\r\n", 400},
      {"Content-Length: 0x10\r\n", 400},
      {"Content-Length: \r\n", 400},
      {"Content-Length: 99999999999999999999\r\n", 400},
      {"Content-Length : 5\r\n", 400},  // a space before the colon
      {"NoColon\r\n", 400},
      {"Content-Encoding: gzip\r\n", 415},
  };
  for (const auto& c : cases) EXPECT_EQ(check_framing(head(c.fields)).status, c.status) << c.fields;
}

TEST(RequestFraming, FindsTheHeadsEndAcrossReads) {
  std::string bytes = "GET / HTTP/1.1\r\nHost: x\r\n\r\nrest";
  EXPECT_EQ(head_end(bytes), bytes.size() - 4);
  // A search that resumes just inside the blank line still finds it.
  for (size_t from = 0; from < bytes.size() - 4; ++from) EXPECT_EQ(head_end(bytes, from), bytes.size() - 4) << from;
  EXPECT_EQ(head_end("GET / HTTP/1.1\r\nHost: x\r\n"), std::string_view::npos);
}

TEST(RequestFraming, OneRequestAsTheCoreReadsIt) {
  struct Case {
    std::string bytes;
    int status;
    size_t body;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", 0, 0},
      {head("Content-Length: 3\r\n") + "abc", 0, 3},
      {head("Content-Length: 3\r\n") + "ab", -1, 0},
      {head("Content-Length: 11\r\n"), 413, 0},
      // A body that is only the last chunk, and one with a long chunk extension: neither reaches
      // the chunk parser.
      {head("Transfer-Encoding: chunked\r\n") + "0\r\n\r\n", 411, 0},
      {head("Transfer-Encoding: chunked\r\n") + "1;" + std::string(100000, 'x') + "\r\na\r\n", 411, 0},
      {head("X: " + std::string(300, 'y') + "\r\n"), 431, 0},
      {"GET / HTTP/1.1\r\n" + std::string(400, 'z'), 431, 0},
      {"GARBAGE\r\n\r\n", 400, 0},
      {head("Transfer-Encoding: chunked, identity\r\n") + "5\r\nhello\r\n0\r\n\r\n", 400, 0},
  };
  for (const auto& c : cases) {
    FramedRequest r = frame_one(c.bytes, 256, 10);
    EXPECT_EQ(r.status, c.status) << c.bytes.substr(0, 80);
    EXPECT_EQ(r.body_size, c.body) << c.bytes.substr(0, 80);
  }
}

TEST(ConnectionCap, AddressesAndNetworks) {
  struct Case {
    const char* address;
    const char* key;
    const char* prefix;
  } cases[] = {
      {"10.1.2.3", "10.1.2.3", "10.1.2.0/24"},
      {"::ffff:10.1.2.3", "10.1.2.3", "10.1.2.0/24"},
      {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::9", "2001:db8:1:2::/64", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::9", "2001:db8:1:3::/64", "2001:db8:1:3::/64"},
      {"not an address", "not an address", "not an address"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(address_key(c.address), c.key) << c.address;
    EXPECT_EQ(network_prefix(c.address), c.prefix) << c.address;
  }
}

TEST(ConnectionCap, AnAddressHasItsShareAndTheLastSlotsGoToNewcomers) {
  ConnectionCap cap{100, 20, 10};
  struct Case {
    size_t live, held;
    bool admitted;
  } cases[] = {
      {0, 0, true},  {50, 19, true}, {50, 20, false}, {89, 5, true},    {90, 5, false},
      {90, 0, true}, {99, 0, true},  {100, 0, false}, {100, 20, false},
  };
  for (const auto& c : cases) EXPECT_EQ(admit_connection(c.live, c.held, cap), c.admitted) << c.live << " " << c.held;
  // The defaults follow the server's cap: an eighth per address, a sixteenth kept.
  ConnectionCap defaults{1600};
  EXPECT_TRUE(admit_connection(0, 199, defaults));
  EXPECT_FALSE(admit_connection(0, 200, defaults));
  EXPECT_FALSE(admit_connection(1500, 1, defaults));
  EXPECT_TRUE(admit_connection(1500, 0, defaults));
  // A small server's address cap is its whole cap, and keeps nothing back.
  ConnectionCap small{20};
  EXPECT_TRUE(admit_connection(19, 19, small));
  EXPECT_FALSE(admit_connection(20, 0, small));
}

}  // namespace
}  // namespace jr::server

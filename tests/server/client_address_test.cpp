// Which address the per-address limits see: the connection's, unless a trusted front names the
// client in X-Forwarded-For.
#include "server/http/client_address.h"

#include <gtest/gtest.h>

namespace jr::server {
namespace {

TEST(ClientAddress, OnlyATrustedFrontNamesTheClient) {
  const std::vector<std::string> fronts = {"127.0.0.1", "10.0.0.5"};
  struct Case {
    std::string peer, forwarded, seen;
  } cases[] = {
      {"127.0.0.1", "", "127.0.0.1"},
      {"127.0.0.1", "203.0.113.7", "203.0.113.7"},
      {"10.0.0.5", "2001:db8::1", "2001:db8::1"},
      {"127.0.0.1", "198.51.100.1, 203.0.113.7", "203.0.113.7"},  // the entry the front added
      {"198.51.100.9", "203.0.113.7", "198.51.100.9"},            // not a front: the header is anyone's
      {"127.0.0.1", "not an address", "127.0.0.1"},
      {"127.0.0.1", "203.0.113.7, ", "127.0.0.1"},
      {"127.0.0.1", std::string(60, '1'), "127.0.0.1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(client_address(c.peer, c.forwarded, fronts), c.seen) << c.peer << " " << c.forwarded;
  EXPECT_EQ(client_address("127.0.0.1", "203.0.113.7", {}), "127.0.0.1");
}

TEST(ClientAddress, TheFrontsKeyMustMatchWhole) {
  struct Case {
    std::string presented, key;
    bool ok;
  } cases[] = {
      {"", "", true},  // no key set: the address alone decides
      {"anything", "", true},
      {"s3cret-key-0123456789", "s3cret-key-0123456789", true},
      {"", "s3cret-key-0123456789", false},
      {"s3cret-key-012345678", "s3cret-key-0123456789", false},
      {"s3cret-key-01234567890", "s3cret-key-0123456789", false},
      {"S3cret-key-0123456789", "s3cret-key-0123456789", false},
  };
  for (const auto& c : cases) EXPECT_EQ(front_key_matches(c.presented, c.key), c.ok) << c.presented;
}

}  // namespace
}  // namespace jr::server

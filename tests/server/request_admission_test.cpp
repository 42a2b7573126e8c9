// Header checks made before a body is read, and the per-key rate limiter, by tables of cases.
#include "server/http/request_admission.h"

#include <gtest/gtest.h>

#include "server/http/rate_limit.h"

namespace jr::server {
namespace {

TEST(RequestAdmission, RefusesEveryContentEncoding) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    bool admitted;
  } cases[] = {
      {{}, true},
      {{{"Content-Type", "application/octet-stream"}, {"Content-Length", "12"}}, true},
      {{{"Accept-Encoding", "gzip"}}, true},  // asking for a compressed reply is fine
      {{{"Content-Encoding", "gzip"}}, false},
      {{{"content-encoding", "deflate"}}, false},
      {{{"CONTENT-ENCODING", "identity"}}, false},
      {{{"Host", "x"}, {"Content-Encoding", "br"}}, false},
  };
  for (const auto& c : cases) {
    Admission a = request_admission(c.headers);
    EXPECT_EQ(a.admitted, c.admitted) << (c.headers.empty() ? "-" : c.headers.back().first);
    if (!a.admitted) {
      EXPECT_EQ(a.status, 415);
    }
  }
}

TEST(RateLimit, CountsPerKeyWithinAWindow) {
  RateLimiter r(3, 3600);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(r.allow("a", 1000 + i));
  EXPECT_FALSE(r.allow("a", 1100));
  EXPECT_FALSE(r.under_limit("a", 1100));
  EXPECT_TRUE(r.allow("b", 1100));  // another key has its own count
  EXPECT_TRUE(r.under_limit("a", 1000 + 3600));
  EXPECT_TRUE(r.allow("a", 1000 + 3600));  // a new window
}

TEST(RateLimit, StaysBoundedUnderASprayOfKeys) {
  RateLimiter r(1, 60, 100);
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(r.allow("k" + std::to_string(i), 5));
  // The newest keys are still counted after the table started over.
  EXPECT_FALSE(r.allow("k999", 6));
}

}  // namespace
}  // namespace jr::server

// The web's transport rule: the shared rule, and the page's own origin besides it.
#include "platform/web/web_transport.h"

#include <gtest/gtest.h>

namespace jr::platform::web {
namespace {

// An empty result stands for "no origin": a scheme other than http or https, a missing host, or no
// scheme at all. Port 80 is dropped for http and 443 for https, while 8080 stays. In "[fe80::80]"
// the last ":80" belongs to the address, so a port may be looked for after the closing bracket
// only.
TEST(WebTransport, OriginsAreComparedWithoutDefaultPortsCaseOrUserParts) {
  struct Case {
    const char* url;
    const char* want;
  } cases[] = {
      {"http://Jokes.Example/en/req.php", "http://jokes.example"},
      {"http://jokes.example:80/en/", "http://jokes.example"},
      {"https://jokes.example:443?x", "https://jokes.example"},
      {"http://jokes.example:8080#a", "http://jokes.example:8080"},
      {"http://me:pw@jokes.example/", "http://jokes.example"},
      {"http://[fe80::80]/x", "http://[fe80::80]"},
      {"http://[fe80::1]:80/x", "http://[fe80::1]"},
      {"ftp://jokes.example/", ""},
      {"http:///nohost", ""},
      {"jokes.example/en/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(url_origin(c.url), c.want) << c.url;
}

TEST(WebTransport, PlainHttpOnlyToLoopbackOrThePagesOwnOrigin) {
  struct Case {
    const char* url;
    const char* page;
    bool allowed;
  } cases[] = {
      {"https://jokes.example/en/req.php", "http://192.168.1.20:8080", true},
      {"http://127.0.0.1:8080/en/req.php", "https://jokes.example", true},
      {"http://192.168.1.20:8080/en/req.php", "http://192.168.1.20:8080", true},
      {"http://jokes.example/en/", "http://JOKES.example:80", true},
      {"http://192.168.1.20:8081/en/", "http://192.168.1.20:8080", false},  // another port
      {"http://jokes.example/en/", "https://jokes.example", false},         // another scheme
      {"http://evil.example/?http://jokes.example", "http://jokes.example", false},
      {"http://jokes.example@evil.example/", "http://jokes.example", false},
      {"http://jokes.example/en/", "", false},
      {"/en/req.php", "http://jokes.example", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(web_transport_allowed(c.url, c.page), c.allowed) << c.url << " on " << c.page;
}

}  // namespace
}  // namespace jr::platform::web

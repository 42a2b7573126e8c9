// Who may name the client: a server behind a front on the same host trusts X-Forwarded-For only
// from a request that carries the front's key, so another local process that forges the header
// is counted under its own address.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>

#include "server/http_server.h"
#include "support/server_fixture.h"

namespace jr::server::test {
namespace {

TEST(TrustedFront, AForgedForwardedForFromTheSameHostIsIgnored) {
  char tmpl[] = "/tmp/jr-front-test-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  ServeOptions o;
  o.port = 0;
  o.tls_port = 0;
  o.db_path = dir + "/jokes.sqlite";
  o.media_dir = dir + "/media";
  o.threads = 2;
  o.log_requests = false;
  o.trusted_proxies = {"127.0.0.1"};
  o.front_key = "front-key-made-for-this-test";
  o.settings.identity.new_installations_per_address_per_hour = 3;
  JokeServer server(o);
  server.start();
  httplib::Client c(server.base_url());
  auto welcome = [&](const std::string& forwarded, const std::string& key) {
    httplib::Headers h = {{"X-Forwarded-For", forwarded}};
    if (!key.empty()) h.emplace("X-Front-Key", key);
    auto res = c.Post("/en/req.php", h, "params=welcome%7C&country=NA", "application/x-www-form-urlencoded");
    return res && res->body.rfind("welcome|", 0) == 0;
  };
  struct Case {
    const char* what;
    std::string forwarded, key;
    bool granted;
  } cases[] = {
      // A local process names a new client on every request, without the key: all count as 127.0.0.1.
      {"forged 1", "198.51.100.1", "", true},
      {"forged 2", "198.51.100.2", "", true},
      {"forged 3", "198.51.100.3", "", true},
      {"forged 4 (past 127.0.0.1's limit)", "198.51.100.4", "", false},
      {"forged with a wrong key", "198.51.100.5", "front-key-made-for-this-tesT", false},
      // The front, with its key, names clients that each have their own allowance.
      {"the front's client", "203.0.113.7", "front-key-made-for-this-test", true},
      {"another client of the front", "203.0.113.8", "front-key-made-for-this-test", true},
  };
  for (const auto& k : cases) EXPECT_EQ(welcome(k.forwarded, k.key), k.granted) << k.what;
  server.stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace jr::server::test

// TLS of the desktop HTTP client against the reference server's secure endpoint: the CA file
// named in the configuration is trusted, and without it the same request fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/desktop/http_client.h"
#include "server/http_server.h"
#include "support/test_tls.h"

namespace jr::platform::desktop {
namespace {

TEST(DesktopHttpsClient, TrustsTheConfiguredCaFileAndNothingElse) {
  auto dir = std::filesystem::temp_directory_path() / ("jr_tls_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "media");
  std::string cert, key;
  server::test::write_self_signed(dir.string(), cert, key);
  auto srv =
      server::start_for_test((dir / "jokes.sqlite").string(), (dir / "media").string(), cert, key);
  ASSERT_GT(srv->tls_port(), 0);
  std::string url = "https://127.0.0.1:" + std::to_string(srv->tls_port()) + "/en.php";

  for (bool trusted : {true, false}) {
    DesktopHttpClient client(trusted ? cert : std::string());  // untrusted: the system CAs only
    bool done = false, failed = false;
    std::string body;
    HttpRequest req;
    req.method = HttpMethod::PostForm;
    req.url = url;
    req.form = {{"fb_response", "1|token|FB"}, {"session_id", "1"}};
    HttpHandlers h;
    h.on_complete = [&](const HttpResponse& r) {
      done = true;
      body = r.text();
    };
    h.on_failure = [&](const std::string&) { done = failed = true; };
    client.send(req, h);
    for (int i = 0; i < 2000 && !done; ++i) {
      client.perform();
      client.wait(5);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(failed, !trusted);
    if (trusted) {
      EXPECT_EQ(body.rfind("secure_", 0), 0u) << body;  // the server's own reply
    }
  }
  srv.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace jr::platform::desktop

// The web app's files at /app/: which paths name a file (and which never do), their types and
// cache rules, gzip on request, ETags; and the route on a running server, plain and over TLS.
#include "server/http/web_app_files.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "server/http_server.h"
#include "support/test_tls.h"

namespace jr::server {
namespace {

TEST(WebAppFile, PathsNameFilesWithTheirTypesAndCacheRules) {
  struct Case {
    const char* path;
    const char* relative;  // nullptr: no file
    const char* mime;
    const char* cache;
  } cases[] = {
      {"/", "index.html", "text/html; charset=utf-8", "no-cache"},
      {"/index.html", "index.html", "text/html; charset=utf-8", "no-cache"},
      {"/jokeradio.wasm", "jokeradio.wasm", "application/wasm", "no-cache"},
      {"/jokeradio.js", "jokeradio.js", "text/javascript; charset=utf-8", "no-cache"},
      {"/sw.js", "sw.js", "text/javascript; charset=utf-8", "no-cache"},
      {"/manifest.webmanifest", "manifest.webmanifest", "application/manifest+json", "no-cache"},
      {"/fonts/DejaVuSans.ttf", "fonts/DejaVuSans.ttf", "font/ttf", "public, max-age=86400"},
      {"/pictures/header.svg", "pictures/header.svg", "image/svg+xml", "public, max-age=86400"},
      {"/icon-192.png", "icon-192.png", "image/png", "public, max-age=86400"},
      {"/loops/backgr1.mp3", "loops/backgr1.mp3", "audio/mpeg", "no-cache"},
      {"/scripts/browse.script", "scripts/browse.script", "text/plain; charset=utf-8", "no-cache"},
      {"", nullptr, "", ""},
      {"index.html", nullptr, "", ""},
      {"/../secrets.js", nullptr, "", ""},
      {"/fonts/../../etc/passwd.js", nullptr, "", ""},
      {"/./index.html", nullptr, "", ""},
      {"/.hidden.js", nullptr, "", ""},
      {"//etc/x.js", nullptr, "", ""},
      {"/fonts/", nullptr, "", ""},
      {"/a\\b.js", nullptr, "", ""},
      {"/%2e%2e/x.js", nullptr, "", ""},
      {"/notes.txt", nullptr, "", ""},
      {"/CMakeLists", nullptr, "", ""},
  };
  for (const auto& c : cases) {
    auto f = web_app_file(c.path);
    if (!c.relative) {
      EXPECT_FALSE(f) << c.path;
      continue;
    }
    ASSERT_TRUE(f) << c.path;
    EXPECT_EQ(f->relative, c.relative) << c.path;
    EXPECT_EQ(f->mime, c.mime) << c.path;
    EXPECT_EQ(f->cache_control, c.cache) << c.path;
  }
}

TEST(WebAppFile, GzipOnlyWhenTheClientAcceptsIt) {
  struct Case {
    const char* header;
    bool gzip;
  } cases[] = {{"gzip, deflate, br", true},
               {"br, gzip;q=0.8", true},
               {"gzip;q=0", false},
               {"gzip;q=0.0", false},
               {"deflate", false},
               {"", false},
               {"*", true},
               {"x-gzip", false}};
  for (const auto& c : cases) EXPECT_EQ(accepts_gzip(c.header), c.gzip) << c.header;
}

std::string gunzip(const std::string& z) {
  z_stream s{};
  inflateInit2(&s, 15 + 16);
  std::string out(1 << 20, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
  s.avail_in = static_cast<uInt>(z.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  inflate(&s, Z_FINISH);
  out.resize(s.total_out);
  inflateEnd(&s);
  return out;
}

class WebAppFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("jr-webapp-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "fonts");
    write("index.html", std::string(2000, 'a') + "<html></html>");
    write("jokeradio.wasm", std::string("\0asm", 4) + std::string(5000, 'x'));
    write("icon-192.png", "PNGDATA");
    std::filesystem::create_directories(dir.parent_path() / "outside");
    std::ofstream(dir.parent_path() / "outside" / "secret.js") << "secret";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::filesystem::path dir;
};

TEST_F(WebAppFolder, ServesCompressedWithETagsAndAnswersRevalidationWith304) {
  WebAppFiles files(dir);
  WebAppReply page = files.get("/", "gzip", "");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.headers["Content-Encoding"], "gzip");
  EXPECT_EQ(page.headers["Vary"], "Accept-Encoding");
  EXPECT_EQ(gunzip(std::string(page.text())), std::string(2000, 'a') + "<html></html>");

  WebAppReply plain = files.get("/index.html", "", "");
  EXPECT_EQ(plain.headers.count("Content-Encoding"), 0u);
  EXPECT_EQ(plain.text(), std::string(2000, 'a') + "<html></html>");

  WebAppReply again = files.get("/index.html", "gzip", page.headers["ETag"]);
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.text().empty());

  WebAppReply png = files.get("/icon-192.png", "gzip", "");
  EXPECT_EQ(png.status, 200);
  EXPECT_EQ(png.headers.count("Content-Encoding"), 0u);  // already compressed
  EXPECT_EQ(png.text(), "PNGDATA");

  EXPECT_EQ(files.get("/missing.js", "", "").status, 404);
  EXPECT_EQ(files.get("/fonts", "", "").status, 404);
  EXPECT_EQ(files.get("/../outside/secret.js", "", "").status, 404);
}

TEST_F(WebAppFolder, RepliesShareTheCachedBytesAndLinksOutOfTheFolderAreNotFollowed) {
  WebAppFiles files(dir);
  WebAppReply first = files.get("/index.html", "", ""), second = files.get("/index.html", "", "");
  ASSERT_EQ(second.status, 200);
  EXPECT_EQ(first.body.get(), second.body.get());  // one copy, however many clients
  std::filesystem::create_symlink(dir.parent_path() / "outside" / "secret.js", dir / "leak.js");
  std::filesystem::create_directory_symlink(dir.parent_path() / "outside", dir / "out");
  std::filesystem::create_symlink(dir / "index.html", dir / "alias.html");
  EXPECT_EQ(files.get("/leak.js", "", "").status, 404);
  EXPECT_EQ(files.get("/out/secret.js", "", "").status, 404);
  EXPECT_EQ(files.get("/alias.html", "", "").status, 200);  // a link that stays inside is fine
}

TEST_F(WebAppFolder, AChangedFileIsServedAnew) {
  WebAppFiles files(dir);
  std::string first = files.get("/index.html", "", "").headers["ETag"];
  write("index.html", "new page, longer than before");
  WebAppReply r = files.get("/index.html", "", first);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.text(), "new page, longer than before");
  EXPECT_NE(r.headers["ETag"], first);
}

TEST_F(WebAppFolder, TheServerServesAppOnBothPortsBesideTheRequestChannel) {
  std::string cert, key;
  test::write_self_signed(dir.string(), cert, key);
  ServeOptions o;
  o.port = 0;
  o.tls_port = 0;
  o.db_path = (dir / "jokes.sqlite").string();
  o.media_dir = (dir / "media").string();
  o.cert_file = cert;
  o.key_file = key;
  o.web_app_dir = dir.string();
  o.log_requests = false;
  JokeServer server(o);
  server.start();

  httplib::Client http("127.0.0.1", server.port());
  auto redirect = http.Get("/app");
  ASSERT_TRUE(redirect);
  EXPECT_EQ(redirect->status, 302);
  auto wasm = http.Get("/app/jokeradio.wasm", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->status, 200);
  EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
  EXPECT_EQ(wasm->get_header_value("Cache-Control"), "no-cache");
  EXPECT_EQ(http.Get("/app/../jokes.sqlite")->status, 404);

  httplib::SSLClient https("127.0.0.1", server.tls_port());
  https.enable_server_certificate_verification(false);
  auto page = https.Get("/app/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  auto channel = https.Post("/en/req.php", "params=%7Cwelcome", "application/x-www-form-urlencoded");
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->status, 200);  // the page on the TLS port reaches req.php on its own origin
}

}  // namespace
}  // namespace jr::server

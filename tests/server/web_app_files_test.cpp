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

// Tests how the web app's files are delivered, from the inside outwards. First come the functions
// that need no folder: web_app_file turns a request path into a relative name, a type and a cache
// rule, and accepts_gzip and accepts_coding read an Accept-Encoding header. The WebAppFolder tests
// then run WebAppFiles over a temporary folder, where coding, ETag, links and file times decide
// the reply. The last test starts a JokeServer on that folder and fetches the files over HTTP and
// HTTPS.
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
  // A path is refused for its form, such as a dot segment, a leading dot in a name, a backslash, a
  // percent sign or a doubled slash, and also for an ending without a known type, as in notes.txt.
  // Fonts, pictures and icons may be kept for a day (86,400 s); the page, the code, the loops and
  // the scripts must be checked again on each use.
  for (const auto& c : cases) {
    auto f = web_app_file(c.path);
    if (!c.relative) {
      EXPECT_FALSE(f) << c.path;
      // Without a file there is nothing to compare, and the lines below would dereference an empty
      // result.
      continue;
    }
    ASSERT_TRUE(f) << c.path;
    EXPECT_EQ(f->relative, c.relative) << c.path;
    EXPECT_EQ(f->mime, c.mime) << c.path;
    EXPECT_EQ(f->cache_control, c.cache) << c.path;
  }
}

// A weight of zero means "not acceptable" however it is written, so "q=0.0" refuses just as "q=0"
// does. The name has to match as a whole: x-gzip does not count as gzip.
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

// "*;q=0, gzip" still accepts gzip, because the star only speaks for codings that have no entry.
// "brotli" is not "br", so a matching beginning is not enough.
TEST(WebAppFile, ACodingIsAcceptedByItsOwnEntryElseByTheStar) {
  struct Case {
    const char* header;
    const char* coding;
    bool accepted;
  } cases[] = {{"gzip, deflate, br, zstd", "br", true},
               {"gzip, deflate", "br", false},
               {"br;q=0, gzip", "br", false},
               {"br;q=0.000", "br", false},
               {"br;q=0.5", "br", true},
               {"*", "br", true},
               {"*;q=0", "br", false},
               {"*, br;q=0", "br", false},  // its own entry wins wherever it stands
               {"br, *;q=0", "br", true},
               {"*;q=0, gzip", "gzip", true},
               {"brotli", "br", false},
               {"", "br", false}};
  for (const auto& c : cases)
    EXPECT_EQ(accepts_coding(c.header, c.coding), c.accepted) << c.header << " / " << c.coding;
}

// Unpacks one gzip body in a single call so that the tests can compare the original bytes. A
// broken stream is not reported here; it comes back short or wrong and fails the caller's
// comparison.
std::string gunzip(const std::string& z) {
  z_stream s{};
  // 15 is the largest window, and adding 16 makes zlib expect a gzip wrapper, so a bare zlib
  // stream would fail.
  inflateInit2(&s, 15 + 16);
  // With Z_FINISH the whole output must fit at once. 1 MiB is ample for the fixture's files, which
  // stay near 5,000 bytes; a larger test file would need a larger buffer.
  std::string out(1 << 20, '\0');
  // zlib declares its input pointer without const but does not write through it.
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
  s.avail_in = static_cast<uInt>(z.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  inflate(&s, Z_FINISH);
  out.resize(s.total_out);
  inflateEnd(&s);
  return out;
}

// Gives each test a fresh folder with a page, a wasm file and an icon, and puts a file just
// outside it that must never be served.
class WebAppFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folder.
    dir = std::filesystem::temp_directory_path() / ("jr-webapp-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "fonts");
    write("index.html", std::string(2000, 'a') + "<html></html>");
    // The explicit length 4 keeps the leading zero byte, which would otherwise end the literal at
    // once and leave an empty string.
    write("jokeradio.wasm", std::string("\0asm", 4) + std::string(5000, 'x'));
    write("icon-192.png", "PNGDATA");
    // This folder lies beside the served one, so "/../outside/secret.js" points at a file that
    // exists. A 404 for it therefore means a refusal and not merely a missing file.
    std::filesystem::create_directories(dir.parent_path() / "outside");
    std::ofstream(dir.parent_path() / "outside" / "secret.js") << "secret";
  }
  // remove_all deletes symbolic links themselves and does not follow them, so the links some tests
  // make do no harm to their targets.
  void TearDown() override { std::filesystem::remove_all(dir); }
  void write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next request reads them. An existing file is replaced.
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::filesystem::path dir;
};

TEST_F(WebAppFolder, ServesCompressedWithETagsAndAnswersRevalidationWith304) {
  WebAppFiles files(dir);
  // The arguments are the path, the client's Accept-Encoding and the ETag it already holds, empty
  // when it has none.
  WebAppReply page = files.get("/", "gzip", "");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.headers["Content-Encoding"], "gzip");
  EXPECT_EQ(page.headers["Vary"], "Accept-Encoding");
  EXPECT_EQ(gunzip(std::string(page.text())), std::string(2000, 'a') + "<html></html>");

  WebAppReply plain = files.get("/index.html", "", "");
  EXPECT_EQ(plain.headers.count("Content-Encoding"), 0u);
  EXPECT_EQ(plain.text(), std::string(2000, 'a') + "<html></html>");

  // The ETag goes back with the same accepted coding it was issued for, and "/" and "/index.html"
  // name the same file, so nothing has to be sent again.
  WebAppReply again = files.get("/index.html", "gzip", page.headers["ETag"]);
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.text().empty());

  WebAppReply png = files.get("/icon-192.png", "gzip", "");
  EXPECT_EQ(png.status, 200);
  EXPECT_EQ(png.headers.count("Content-Encoding"), 0u);  // already compressed
  EXPECT_EQ(png.text(), "PNGDATA");

  EXPECT_EQ(files.get("/missing.js", "", "").status, 404);
  // SetUp creates this folder, so the path exists but is not a file.
  EXPECT_EQ(files.get("/fonts", "", "").status, 404);
  EXPECT_EQ(files.get("/../outside/secret.js", "", "").status, 404);
}

TEST_F(WebAppFolder, RepliesShareTheCachedBytesAndLinksOutOfTheFolderAreNotFollowed) {
  WebAppFiles files(dir);
  WebAppReply first = files.get("/index.html", "", ""), second = files.get("/index.html", "", "");
  ASSERT_EQ(second.status, 200);
  // Compares the pointers and not the bytes: both replies must hold the same buffer.
  EXPECT_EQ(first.body.get(), second.body.get());  // one copy, however many clients
  // The link's own name is an acceptable path with a known type, so only finding out where it
  // leads can refuse it. The next link tests the same for a folder in the middle of a path.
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
  // The new text has 28 bytes where the old page had 2,013, so the two differ in size even if both
  // writes get the same file time.
  write("index.html", "new page, longer than before");
  // Sends the old ETag, which must no longer earn a 304 once the file has changed.
  WebAppReply r = files.get("/index.html", "", first);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.text(), "new page, longer than before");
  EXPECT_NE(r.headers["ETag"], first);
}

// The build leaves NAME.br and NAME.gz beside each compressible file; they are sent as they are,
// but never when older than the file (a leftover of an earlier build) or leading out of the folder.
TEST_F(WebAppFolder, PackedTwinsAreSentWhenAcceptedAndCurrent) {
  const std::string page = std::string(2000, 'a') + "<html></html>";
  // The twins hold plain marker texts instead of real compressed data. Seeing a marker in a reply
  // proves that the twin was sent untouched and not packed anew.
  write("index.html.br", "BROTLI-OF-PAGE");
  write("index.html.gz", "ZOPFLI-OF-PAGE");
  write("jokeradio.wasm.br", "OLD-BROTLI");  // left over: made 1 h before the wasm
  std::filesystem::last_write_time(dir / "jokeradio.wasm.br",
                                   std::filesystem::last_write_time(dir / "jokeradio.wasm") - std::chrono::hours(1));
  write("icon-192.png.br", "NEVER");  // no twin for a type sent as it is
  // This twin is refused because it links out of the folder. The script beside it is dated an hour
  // back further down, so that the link's target is the newer of the two and age cannot be the
  // reason.
  std::filesystem::create_symlink(dir.parent_path() / "outside" / "secret.js", dir / "jokeradio.js.br");
  write("jokeradio.js", std::string(3000, 'j'));
  std::filesystem::last_write_time(dir / "jokeradio.js",
                                   std::filesystem::last_write_time(dir / "jokeradio.js") - std::chrono::hours(1));
  WebAppFiles files(dir);
  struct Case {
    const char* path;
    const char* accept;
    // "gzip*" marks a body the server had to compress itself because no usable twin exists. Its
    // exact bytes are not fixed, so it is unpacked before the comparison.
    const char* encoding;  // "" for none
    std::string body;      // the bytes as sent, or after gunzip for "gzip*"
  } cases[] = {
      {"/", "gzip, deflate, br", "br", "BROTLI-OF-PAGE"},
      {"/index.html", "gzip, deflate", "gzip", "ZOPFLI-OF-PAGE"},
      {"/index.html", "br;q=0, gzip", "gzip", "ZOPFLI-OF-PAGE"},
      {"/index.html", "", "", page},
      {"/jokeradio.wasm", "br, gzip", "gzip*", std::string("\0asm", 4) + std::string(5000, 'x')},
      {"/jokeradio.wasm", "br", "", std::string("\0asm", 4) + std::string(5000, 'x')},
      {"/jokeradio.js", "br, gzip", "gzip*", std::string(3000, 'j')},
      {"/icon-192.png", "br", "", "PNGDATA"},
  };
  // With "br" alone the wasm goes out unpacked: its twin is out of date, and the server makes gzip
  // itself but not Brotli. The page with "br;q=0, gzip" must fall through to the .gz twin.
  for (const auto& c : cases) {
    WebAppReply r = files.get(c.path, c.accept, "");
    ASSERT_EQ(r.status, 200) << c.path << " / " << c.accept;
    std::string want = c.encoding;
    const bool made_here = want == "gzip*";
    if (made_here) want = "gzip";
    // Looks with count first, because operator[] on a missing header would add an empty entry to
    // the reply.
    EXPECT_EQ(r.headers.count("Content-Encoding") ? r.headers["Content-Encoding"] : "", want)
        << c.path << " / " << c.accept;
    EXPECT_EQ(made_here ? gunzip(std::string(r.text())) : std::string(r.text()), c.body) << c.path << " / " << c.accept;
  }
  EXPECT_EQ(files.get("/index.html.br", "br", "").status, 404);  // a twin is no address of its own

  // A twin the build finishes after the first request is used from then on.
  write("jokeradio.wasm.br", "NEW-BROTLI");
  // Writing the twin again gives it a current time, no longer older than the wasm. The same
  // WebAppFiles object, which sent this file unpacked above, must notice that without a restart.
  WebAppReply later = files.get("/jokeradio.wasm", "br", "");
  EXPECT_EQ(later.headers["Content-Encoding"], "br");
  EXPECT_EQ(later.text(), "NEW-BROTLI");
}

TEST_F(WebAppFolder, TheServerServesAppOnBothPortsBesideTheRequestChannel) {
  std::string cert, key;
  test::write_self_signed(dir.string(), cert, key);
  ServeOptions o;
  // Port 0 lets the system pick a free port, so parallel runs do not collide. The real numbers are
  // read from the server after start.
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
  // The client does not follow redirects unless told to, so the 302 itself is visible here.
  EXPECT_EQ(redirect->status, 302);
  auto wasm = http.Get("/app/jokeradio.wasm", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->status, 200);
  EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
  EXPECT_EQ(wasm->get_header_value("Cache-Control"), "no-cache");
  EXPECT_EQ(http.Get("/app/../jokes.sqlite")->status, 404);

  httplib::SSLClient https("127.0.0.1", server.tls_port());
  // The certificate was just made and signed by itself, so the client could not verify it against
  // any authority.
  https.enable_server_certificate_verification(false);
  auto page = https.Get("/app/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  // %7C is an encoded "|", so the command arrives as "|welcome", with an empty field before the
  // name.
  auto channel = https.Post("/en/req.php", "params=%7Cwelcome", "application/x-www-form-urlencoded");
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->status, 200);  // the page on the TLS port reaches req.php on its own origin
}

}  // namespace
}  // namespace jr::server

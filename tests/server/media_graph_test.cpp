// Media, pictures, the Graph stand-in and the live stream on a running server: numeric ids
// only, tokens checked, generated pictures, and an endless MPEG stream.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/server_fixture.h"

namespace jr::server::test {
namespace {

// Drives the media, picture, login and radio routes of a running server through a real HTTP client
// and judges them by status, headers and first bytes. The fixture supplies the server, its client
// and the helpers that add jokes and users, so each test sets up what it needs before asking.
// Login hands out the token that the profile query then requires. The radio stream has no end, so
// its reader must hang up by itself.
class ServerMedia : public ServerFixture {};

TEST_F(ServerMedia, JokeAudioIsServedWithItsLengthAndOnlyForNumericIds) {
  int64_t id = add_joke("EN", "Audio joke");
  // The expected body carries the joke's own id, so serving another joke's file would fail here,
  // not only a missing one.
  auto ok = http_->Get(("/en/data/" + std::to_string(id) + ".mp3").c_str());
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "ID3-test-" + std::to_string(id));
  EXPECT_EQ(ok->get_header_value("Content-Length"), std::to_string(ok->body.size()));
  server_->media().put("en", 0, "secret", true);  // a file that no id-free path may reach
  // The paths try plain and percent-encoded parent directories, ids with stray characters, a
  // changed suffix, and a real id under the wrong edition. The last matters because the joke
  // exists, but only in EN; all must look equally absent.
  for (const std::string& path : std::vector<std::string>{
           "/en/data/../x.mp3", "/en/data/%2e%2e/x.mp3", "/en/data/..%2f" + std::to_string(id) + ".mp3",
           "/en/data/abc.mp3", "/en/data/12a.mp3", "/en/data/-1.mp3", "/en/data/" + std::to_string(id) + ".mp3.bak",
           "/en/data/" + std::to_string(id) + ".MP3", "/xx/data/" + std::to_string(id) + ".mp3",
           "/ro/data/" + std::to_string(id) + ".mp3", "/en/data/99999.mp3", "/en/data/.mp3"}) {
    auto res = http_->Get(path.c_str());
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
  }
}

TEST_F(ServerMedia, AnonymousAndProfilePicturesAreJpegs) {
  for (std::string path : {"/en/png/anonym.jpg", "/ro/png/anonym.jpg", "/graph/100001000000001/picture",
                           "/graph/v2.11/100001000000001/picture"}) {
    auto res = http_->Get(path.c_str());
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
    ASSERT_GT(res->body.size(), 3u);
    // A JPEG starts with the bytes FF D8 and then FF, which opens the next marker.
    EXPECT_EQ(res->body.substr(0, 3), "\xFF\xD8\xFF") << path;
  }
  EXPECT_EQ(http_->Get("/graph/abc/picture")->status, 404);
  EXPECT_EQ(http_->Get("/graph/../etc/picture")->status, 404);
}

TEST_F(ServerMedia, GraphLoginGrantsATokenThatTheProfileQueryAccepts) {
  add_test_user("Mara Ionescu");
  auto login =
      http_->Post("/graph/local/login", httplib::Params{{"name", "Mara Ionescu"}, {"secret", kTestUserSecret}});
  ASSERT_TRUE(login);
  ASSERT_EQ(login->status, 200);
  auto grant = nlohmann::json::parse(login->body);
  // The profile must later return this same user id, which ties the token to the account that
  // logged in.
  std::string token = grant.at("access_token"), user = grant.at("user_id");
  EXPECT_EQ(token.size(), 64u);

  auto me = http_->Get(
      ("/graph/v2.11/me?access_token=" + token + "&fields=name,first_name,last_name,gender,email&metadata=0").c_str());
  ASSERT_TRUE(me);
  ASSERT_EQ(me->status, 200);
  auto p = nlohmann::json::parse(me->body);
  EXPECT_EQ(p.at("id"), user);
  EXPECT_EQ(p.at("name"), "Mara Ionescu");
  EXPECT_EQ(p.at("first_name"), "Mara");
  EXPECT_EQ(p.at("last_name"), "Ionescu");
  EXPECT_EQ(p.at("gender"), "female");
  EXPECT_EQ(p.at("email"), "mara.ionescu@example.test");

  // The token also works in a header, the way the app sends it.
  httplib::Headers bearer = {{"Authorization", "Bearer " + token}};
  auto by_header = http_->Get("/graph/v2.11/me?fields=name", bearer);
  ASSERT_TRUE(by_header);
  EXPECT_EQ(by_header->status, 200);

  // The same name is the same user, with a new token; both tokens work.
  auto again = nlohmann::json::parse(
      http_->Post("/graph/local/login", httplib::Params{{"name", "Mara Ionescu"}, {"secret", kTestUserSecret}})->body);
  EXPECT_EQ(again.at("user_id"), user);
  EXPECT_NE(again.at("access_token"), token);

  // The shortened token is a real one without its first character, so a match on part of a token
  // would show up here.
  for (const std::string& bad : std::vector<std::string>{"wrong", "", token.substr(1)}) {
    auto res = http_->Get(("/graph/v2.11/me?access_token=" + bad + "&fields=name").c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << bad;
    // 190 is the Graph API's code for an invalid access token, so a client can tell this from
    // other errors with status 400.
    EXPECT_EQ(nlohmann::json::parse(res->body).at("error").at("code"), 190);
  }
  EXPECT_EQ(http_->Post("/graph/local/login", httplib::Params{{"name", "  "}})->status, 400);
}

TEST_F(ServerMedia, LiveRadioIsAChunkedMpegStream) {
  std::string got;
  httplib::Headers headers;
  auto res = http_->Get(
      "/radio/live.mp3",
      [&](const httplib::Response& r) {
        // The headers are copied as they arrive because the read is cut off on purpose, and the
        // final result then reports a cancelled request instead of a usable response.
        headers = r.headers;
        return true;
      },
      [&](const char* data, size_t n) {
        got.append(data, n);
        // Returning false makes the client stop; without it the call would go on as long as the
        // stream does.
        return got.size() < 20000;  // the opening burst; then hang up
      });
  EXPECT_GE(got.size(), 20000u);
  EXPECT_EQ(headers.find("Content-Type")->second, "audio/mpeg");
  EXPECT_EQ(headers.find("Transfer-Encoding")->second, "chunked");
  ASSERT_GT(got.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(got[0]), 0xFF);
  // An MPEG audio frame opens with eleven set bits: a byte of FF, then the top three bits of the
  // next. The mask ignores the rest, so a second byte of FB passes, as FB & E0 is E0.
  EXPECT_EQ(static_cast<unsigned char>(got[1]) & 0xE0, 0xE0);
}

}  // namespace
}  // namespace jr::server::test

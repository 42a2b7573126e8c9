// The access reply over the wire: the same bytes with and without gzip, built once per change of
// the list (and rebuilt after one), for clients that ask for compression and clients that do not.
#include <gtest/gtest.h>

#include "server/base/text_fields.h"
#include "support/gunzip.h"
#include "support/raw_client.h"
#include "support/server_fixture.h"

namespace jr::server::test {
namespace {

struct WireReply {
  std::string head, body;
};

// One POST on a bare connection, the reply's head and body as they came (no decoding).
WireReply raw_access(int port, const std::string& installation, bool gzip) {
  std::string form =
      "params=access%7CORG%7Cen_US&fb_response=0%7C0%7C0%7C0%7C0%7C0%7C0%7C0&main_session_id=" + installation +
      "&platform=ANDROID&version=A_34&country=EN";
  RawClient c(port);
  std::string request =
      "POST /en/req.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
      std::string(gzip ? "Accept-Encoding: gzip\r\n" : "") +
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(form.size()) + "\r\n\r\n" +
      form;
  EXPECT_TRUE(c.send(request));
  std::string all = c.read_at_least(size_t(1) << 30);  // until the server closes
  WireReply r;
  size_t end = all.find("\r\n\r\n");
  if (end == std::string::npos) return r;
  r.head = all.substr(0, end + 2);
  r.body = all.substr(end + 4);
  return r;
}

class AccessReply : public ServerFixture {};

TEST_F(AccessReply, IsTheSameTextWithAndWithoutGzipBeforeAndAfterAChange) {
  for (int i = 0; i < 40; ++i) add_joke("EN", "Joke number " + std::to_string(i), "Teller " + std::to_string(i % 7));
  std::string installation, session;
  access("EN", installation, session);

  auto check_same = [&](const char* when) {
    WireReply plain = raw_access(server_->port(), installation, false);
    WireReply packed = raw_access(server_->port(), installation, true);
    EXPECT_EQ(plain.head.find("Content-Encoding"), std::string::npos) << when;
    EXPECT_NE(packed.head.find("Content-Encoding: gzip\r\n"), std::string::npos) << when;
    EXPECT_LT(packed.body.size(), plain.body.size() / 2) << when;
    // Each access gets its own session number (field 1); every other field is the same.
    std::string unpacked = gunzip(packed.body);
    auto without_session = [](const std::string& s) {
      auto f = split_fields(s);
      if (f.size() > 1) f.erase(f.begin() + 1);
      return f;
    };
    EXPECT_EQ(without_session(unpacked), without_session(plain.body)) << when;
    EXPECT_TRUE(parse_list_reply(unpacked).ok) << when;
    return plain.body;
  };
  std::string before = check_same("before");
  EXPECT_EQ(parse_list_reply(before).jokes.size(), 40u);

  // A play changes the listens column; a new joke the list itself.
  std::string rank_id = parse_list_reply(before).jokes[3][0];
  EXPECT_EQ(command("click_play|" + rank_id.substr(rank_id.find('.') + 1) + "|x", kNoLogin, installation), "ok");
  add_joke("EN", "The newest joke");
  std::string after = check_same("after");
  ListReply r = parse_list_reply(after);
  ASSERT_EQ(r.jokes.size(), 41u);
  EXPECT_EQ(r.jokes.back()[1], "The newest joke");
  EXPECT_EQ(r.jokes[3][6], "1");  // listens
  EXPECT_NE(r.heard, parse_list_reply(before).heard);
}

}  // namespace
}  // namespace jr::server::test

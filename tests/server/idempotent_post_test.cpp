// A browser sends a POST again when its keep-alive connection drops: the repeat names the same
// Idempotency-Key and the server counts the play once; without a key each POST counts.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/raw_client.h"
#include "support/server_fixture.h"
#include "support/takes.h"

namespace jr::server::test {
namespace {

class IdempotentPost : public ServerFixture {
 protected:
  std::string play_request(const std::string& joke, const std::string& installation, const std::string& key) {
    std::string body = "params=" + url_encode("click_play|" + joke + "|") + "&fb_response=" + url_encode(kNoLogin) +
                       "&main_session_id=" + installation + "&platform=ANDROID&version=A_34&country=EN";
    std::string head =
        "POST /en/req.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n";
    if (!key.empty()) head += "Idempotency-Key: " + key + "\r\n";
    return head + "\r\n" + body;
  }
  // The joke's listen count in the list.
  std::string plays(const std::string& installation, const std::string& joke) {
    std::string inst = installation, session;
    ListReply r = access("EN", inst, session, installation);
    for (const auto& row : r.jokes)
      if (row[0].substr(row[0].find('.') + 1) == joke) return row[6];
    return "";
  }
};

TEST_F(IdempotentPost, ARepeatAfterADroppedConnectionCountsOnce) {
  struct Case {
    std::string key;
    std::string plays_after;
  } cases[] = {
      {"", "2"},                          // no key: the repeat is a second play
      {"drop-test-key-0000000001", "1"},  // the same key: counted once
  };
  for (const auto& c : cases) {
    std::string joke = std::to_string(add_joke("EN", "Played " + c.key));
    std::string inst, session;
    access("EN", inst, session);
    {
      // The first send: the request goes out, the connection drops before the answer is read.
      RawClient first(server_->port());
      ASSERT_TRUE(first.ok());
      ASSERT_TRUE(first.send(play_request(joke, inst, c.key)));
    }
    // The server has applied it (the answer was lost with the connection, the play was not).
    for (int i = 0; i < 200 && plays(inst, joke) != "1"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(plays(inst, joke), "1") << c.key;
    // The browser's repeat on a new connection, with the same key.
    RawClient again(server_->port());
    ASSERT_TRUE(again.send(play_request(joke, inst, c.key)));
    std::string answer = again.read_until("\r\n\r\nok", 5000);
    EXPECT_NE(answer.find("200"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\r\n\r\nok"), std::string::npos) << answer;
    EXPECT_EQ(plays(inst, joke), c.plays_after) << c.key;
  }
}

}  // namespace
}  // namespace jr::server::test

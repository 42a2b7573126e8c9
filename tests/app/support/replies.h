// Builders of server replies for tests: a joke list in the joke-list layout with its trailer.
#pragma once

#include <string>
#include <vector>

namespace jr::testing {

struct TestJoke {
  int rank = 1;
  int id = 1;
  std::string title = "A joke";
  std::string teller = "Ana";
  std::string rate = "1";
  std::string background = "backgr_1";
  std::string date = "2026-12-01";
  std::string listens = "10";
  std::string length = "75";
  std::string minus = "1";
  std::string plus = "3";
  std::string user_id = "anonym";
  std::string fb_post = "1_2";
  std::string porcusor = "0";
  std::string activity = "40";
};

struct TestTeller {
  std::string name = "Ana", user_id = "anonym1", score = "80", votes = "30", jokes = "12";
};

struct TestTrailer {
  std::string message_kind = "none", message_text = "";
  std::string heard = "", voted = "";
  std::string counts = "EN,120,FR,45,IT,30,PT_BR,20,PT_PT,10,RO,300,SP,15";
  std::string stream = "http://127.0.0.1:8080/radio/live.mp3";
  std::vector<TestTeller> tellers;
  std::string campaign = "1", counter_ref = "2", counter_set = "5";
};

// n jokes with ranks 1..n and ids 100+rank.
std::vector<TestJoke> jokes(int n);

// The joke-list reply: name|field1|T|columns...|trailer.
std::string joke_list_reply(const std::string& name, const std::string& field1,
                            const std::vector<TestJoke>& jokes, const TestTrailer& trailer = {});
inline std::string access_reply(const std::vector<TestJoke>& j, const TestTrailer& t = {},
                                const std::string& session = "77") {
  return joke_list_reply("access", session, j, t);
}

// The cut points of a reply: every prefix that ends just before a "|" (whole fields only).
std::vector<std::string> field_prefixes(const std::string& reply);

}  // namespace jr::testing

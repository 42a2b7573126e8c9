// Reply builders for tests.
#include "replies.h"

namespace jr::testing {

// Produces numbered jokes and joins them with a trailer into the "|"-separated text a test feeds
// to the controller. Order and counts carry the layout, since no field is named. The prefixes cut
// such a text at its separators, to try incomplete replies.
std::vector<TestJoke> jokes(int n) {
  std::vector<TestJoke> out;
  for (int i = 1; i <= n; ++i) {
    TestJoke j;
    j.rank = i;
    j.id = 100 + i;
    j.title = "Joke number " + std::to_string(i);
    j.teller = "Teller " + std::to_string(i);
    out.push_back(j);
  }
  return out;
}

std::string joke_list_reply(const std::string& name, const std::string& field1,
                            const std::vector<TestJoke>& jokes, const TestTrailer& t) {
  std::string s = name + "|" + field1 + "|" + std::to_string(jokes.size());
  for (const auto& j : jokes) {
    // Fourteen fields per joke, the first joining rank and id: the third generated joke starts
    // with "3.103".
    for (const std::string& f : {std::to_string(j.rank) + "." + std::to_string(j.id), j.title,
                                 j.teller, j.rate, j.background, j.date, j.listens, j.length,
                                 j.minus, j.plus, j.user_id, j.fb_post, j.porcusor, j.activity})
      s += "|" + f;
  }
  for (const std::string& f : {t.message_kind, t.message_text, t.heard, t.voted, t.counts, t.stream,
                               std::to_string(t.tellers.size())})
    s += "|" + f;
  // Five fields per teller, as many times as the count written just before; with no tellers the
  // campaign follows that count directly.
  for (const auto& u : t.tellers)
    for (const std::string& f : {u.name, u.user_id, u.score, u.votes, u.jokes}) s += "|" + f;
  s += "|" + t.campaign + "|" + t.counter_ref + "|" + t.counter_set;
  return s;
}

std::vector<std::string> field_prefixes(const std::string& reply) {
  std::vector<std::string> out;
  // "a|b|c" yields "a", "a|b" and, from the final push, the whole text.
  for (size_t i = 0; i < reply.size(); ++i)
    if (reply[i] == '|') out.push_back(reply.substr(0, i));
  out.push_back(reply);
  return out;
}

}  // namespace jr::testing

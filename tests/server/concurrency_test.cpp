// Votes and publishes arriving at once on the server's worker threads: every vote is counted
// exactly once, every take is published under its own id, and nothing is lost or doubled. The
// tsan preset runs this suite under ThreadSanitizer.
#include <gtest/gtest.h>
#include <httplib.h>

#include <set>
#include <thread>
#include <vector>

#include "server/storage/storage.h"
#include "support/server_fixture.h"
#include "support/takes.h"

namespace jr::server::test {
namespace {

// Eight voter threads and three publisher threads work against one running server at the same
// time. Each voter votes PLUS on the same two jokes, and each publisher uploads the same audio
// under its own title. The threads write only to reply slots set aside for them, and the checks
// wait until all have joined. The replies are then compared with what the storage holds: the plus
// counts and the list of published jokes.
class ServerConcurrency : public ServerFixture {
 protected:
  // A client of its own for each thread (httplib's client is not shared across threads).
  httplib::Result post_form(const TestUser& u, const std::string& params) {
    httplib::Client c(server_->base_url());
    httplib::Params form = {{"params", params},      {"fb_response", u.normal()}, {"main_session_id", u.installation},
                            {"platform", "ANDROID"}, {"version", "A_34"},         {"country", "EN"}};
    return c.Post("/en/req.php", form);
  }
  httplib::Result post_take(const TestUser& u, const std::string& title, const std::string& body) {
    httplib::Client c(server_->base_url());
    // A failed or timed-out call gives an empty result, which the test records as "no answer"; the
    // long limit keeps a slow publish from looking like a lost one.
    c.set_read_timeout(60);
    const std::string cmd = trimite_command(u.session, title, "EN", 5, u.installation, u.normal());
    return c.Post(("/en/req.php?params=" + url_encode(cmd)).c_str(), body, "application/octet-stream");
  }
  int64_t plus_of(int64_t id) {
    for (const auto& j : server_->storage().published("EN"))
      if (j.id == id) return j.votes_plus;
    // A joke missing from the list gives -1, so it cannot be mistaken for one without votes.
    return -1;
  }
};

TEST_F(ServerConcurrency, VotesAndPublishesAtOnceAreEachCountedOnce) {
  constexpr int kVoters = 8, kPublishers = 3;
  const int64_t a = add_joke("EN", "First to vote on");
  const int64_t b = add_joke("EN", "Second to vote on");
  std::vector<TestUser> voters, publishers;
  for (int i = 0; i < kVoters; ++i) voters.push_back(verified_user("Voter " + std::to_string(i)));
  for (int i = 0; i < kPublishers; ++i) publishers.push_back(verified_user("Teller " + std::to_string(i)));
  const std::string body = zlib_compress(wav_of(tone_take(4.2)));
  const size_t before = server_->storage().published("EN").size();

  // Sized before any thread starts, so no element moves and no lock is needed: voter 3 writes
  // slots 6 and 7, and no other thread touches them.
  std::vector<std::string> vote_replies(2 * kVoters), publish_replies(kPublishers);
  std::vector<std::thread> threads;
  for (int i = 0; i < kVoters; ++i) {
    // The index is copied because the loop goes on changing it; what is captured by reference
    // outlives the thread through the join below.
    threads.emplace_back([&, i] {
      for (int k = 0; k < 2; ++k) {
        const int64_t id = k == 0 ? a : b;
        auto r = post_form(voters[static_cast<size_t>(i)],
                           "check_vote|PLUS|" + std::to_string(id) + "|" + voters[static_cast<size_t>(i)].session);
        vote_replies[static_cast<size_t>(2 * i + k)] = r ? r->body : "no answer";
      }
    });
  }
  for (int i = 0; i < kPublishers; ++i) {
    threads.emplace_back([&, i] {
      auto r = post_take(publishers[static_cast<size_t>(i)], std::string("Take ") + static_cast<char>('A' + i), body);
      publish_replies[static_cast<size_t>(i)] = r ? r->body : "no answer";
    });
  }
  for (auto& t : threads) t.join();

  for (const auto& r : vote_replies) EXPECT_EQ(r, "check_vote|PLUS|voted");
  for (const auto& r : publish_replies) EXPECT_TRUE(parse_list_reply(r).ok) << r.substr(0, 120);
  EXPECT_EQ(plus_of(a), kVoters);
  EXPECT_EQ(plus_of(b), kVoters);
  const auto after = server_->storage().published("EN");
  EXPECT_EQ(after.size(), before + kPublishers);
  std::set<int64_t> ids;
  std::set<std::string> titles;
  for (const auto& j : after) {
    ids.insert(j.id);
    titles.insert(j.title);
  }
  EXPECT_EQ(ids.size(), after.size());
  // A set counts 0 or 1, so this proves only that the title is there; a take stored twice would
  // show in the size check above.
  for (int i = 0; i < kPublishers; ++i) EXPECT_EQ(titles.count(std::string("Take ") + static_cast<char>('A' + i)), 1u);
}

}  // namespace
}  // namespace jr::server::test

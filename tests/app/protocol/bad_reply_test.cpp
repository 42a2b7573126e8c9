// Short, cut and random replies: each handling stops at the first missing field, keeps what
// the earlier steps did, and never crashes (run under the sanitizers).
#include <algorithm>
#include <random>

#include "support/app_fixture.h"

namespace jr::testing {
namespace {

// Feeds the app damaged server replies on the simulator and checks what state survives. The tests
// build a full reply, cut it at field boundaries or fill it with absurd or random values, and hand
// it to a waiting request or straight to the upload handler. The prefix tests rebuild app and
// simulator for each cut, so nothing kept from one cut can hide a fault in the next; the random
// test keeps one app throughout, so its state piles up.
class BadReplyTest : public AppTest {
 protected:
  // The app is dropped before the simulator is replaced, and the store is seeded before make_app
  // so the edition is already there when the app starts.
  void fresh(const std::string& edition = "EN") {
    app_.reset();
    sim_ = std::make_unique<sim::SimPlatform>();
    sim_->store_backend().seed("main_stored_data", "country", edition);
    make_app("MULTI");
    invoke();
    advance(100);  // the access request is out
  }
  TestTrailer trailer() {
    TestTrailer t;
    t.heard = "101,";
    t.voted = "102,";
    t.stream = "http://cut/stream";
    t.tellers = {TestTeller{}, TestTeller{}};
    return t;
  }
};

TEST_F(BadReplyTest, EveryPrefixOfAnAccessReply) {
  const std::string full = access_reply(jokes(3), trailer());
  const auto prefixes = field_prefixes(full);
  // Three head fields, 14 per joke, then five trailer fields put the stream address at index 50,
  // so a prefix needs 51 fields to hold it.
  const size_t stream_field = 3 + 14 * 3 + 5;
  for (size_t n = 0; n < prefixes.size(); ++n) {
    SCOPED_TRACE("prefix of " + std::to_string(n + 1) + " fields");
    fresh();
    reply(prefixes[n]);
    const size_t fields = n + 1;
    if (fields <= stream_field) {
      EXPECT_NE(app().radio_link, "http://cut/stream");
    } else {
      EXPECT_EQ(app().radio_link, "http://cut/stream");
    }
    // The list holds only whole jokes.
    EXPECT_LE(app().jokes.size(), 3u);
    // The first joke ends at index 16, so a prefix of 16 fields or fewer has no whole joke to
    // list.
    if (fields < 3 + 14) {
      EXPECT_EQ(app().jokes.size(), 0u);
    }
    // The flag is released only once the handling reaches its step.
    if (fields < 3 + 14 * 3) {
      EXPECT_EQ(app().flag_access, 1);
    }
  }
}

TEST_F(BadReplyTest, AReplyCutAmongTheTellersKeepsTheWholeTellersBeforeTheCut) {
  TestTrailer t = trailer();
  t.tellers.clear();
  // Each column has its own leading digit, so teller 2 reads 82, 32, 12 and a shift by a field or
  // a teller would show.
  for (int j = 1; j <= 3; ++j)
    t.tellers.push_back({"Teller " + std::to_string(j), "anonym" + std::to_string(j),
                         "8" + std::to_string(j), "3" + std::to_string(j),
                         "1" + std::to_string(j)});
  const std::string full = access_reply(jokes(2), t);
  const auto prefixes = field_prefixes(full);
  const size_t first_teller = 3 + 14 * 2 + 7;  // the field after the tellers' count
  for (size_t n = first_teller; n < prefixes.size(); ++n) {
    SCOPED_TRACE("prefix of " + std::to_string(n + 1) + " fields");
    fresh();
    reply(prefixes[n]);
    // Five fields make a teller: with first_teller at 38, n = 41 gives 4 / 5 = 0 whole tellers and
    // n = 42 gives the first. The lists are one longer because entry 0 is not a teller.
    const size_t whole = std::min<size_t>(3, (n + 1 - first_teller) / 5);
    ASSERT_EQ(app().total_users, static_cast<int>(whole));
    ASSERT_EQ(app().main_author_list.size(), whole + 1);
    for (size_t j = 1; j <= whole; ++j) {
      const std::string k = std::to_string(j);
      EXPECT_EQ(app().main_author_list[j], "Teller " + k);
      EXPECT_EQ(app().main_user_id_list[j], "anonym" + k);
      EXPECT_EQ(app().main_user_score_list[j], "8" + k);
      EXPECT_EQ(app().main_user_votes_list[j], "3" + k);
      EXPECT_EQ(app().main_user_counts_list[j], "1" + k);
    }
  }
}

TEST_F(BadReplyTest, EveryPrefixOfWelcomeSearchAndTrimiteReplies) {
  const std::string welcome = "welcome|EN,12,RO,3|4242";
  const std::string search = joke_list_reply("search", "ALL", jokes(2));
  const std::string trimite = joke_list_reply("trimite", "88", jokes(2), trailer());
  for (const auto& p : field_prefixes(welcome)) {
    fresh();
    reply(p);
    // The session id is the last field, so no shorter prefix may store one.
    if (p != welcome) {
      EXPECT_FALSE(main_store().has("main_session_id")) << p;
    }
  }
  for (const auto& p : field_prefixes(search)) {
    fresh();
    reply(access_reply(jokes(1)));
    app().send_command("search|");
    reply(p);
    EXPECT_LE(app().jokes.size(), 2u);
  }
  for (const auto& p : field_prefixes(trimite)) {
    fresh();
    reply(access_reply(jokes(1), trailer()));
    app().on_upload_reply(p);
    EXPECT_LE(app().jokes.size(), 2u);
  }
  // These arrive while the access request is still unanswered, so no joke list has been loaded.
  for (const char* p : {"trimite_failed", "trimite_approval", "trimite_approval|5"}) {
    fresh();
    app().on_upload_reply(p);
  }
}

// There are no expectations: a case passes by returning. The counts are huge, negative or not
// numbers, and one claims 99999999 tellers but brings three fields, less than a single teller.
TEST_F(BadReplyTest, HostileCountsStopAtTheFirstMissingField) {
  for (const char* r :
       {"access|1|2000000000|1.1|t", "access|1|-5|message|x", "access|1|1e9",
        "access|1|abc|none|m|||EN,1|s|99999999|1|2|3", "access|1|0|none|m|||EN,1|s|-3|1|2|3",
        "search|ALL|2147483647|1.2", "check_vote", "welcome"}) {
    SCOPED_TRACE(r);
    fresh();
    reply(r);
  }
}

TEST_F(BadReplyTest, RandomRepliesOfRandomFields) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(20261223);
  const char* names[] = {
      "access",           "welcome",  "search",  "check_vote",     "secure_failed",
      "secure_completed", "db_error", "trimite", "trimite_failed", "x"};
  const char* atoms[] = {"",       "0",   "1",      "2",        "-1",         "3.5",
                         "17.403", "1e9", "NaN",    "backgr_2", "mentenanta", "message",
                         "EN,5,",  ",,,", "anonym", "ALL",      "Y",          "ş"};
  fresh();
  for (int round = 0; round < 300; ++round) {
    std::string text = names[rng() % std::size(names)];
    const int n = static_cast<int>(rng() % 70);
    for (int i = 0; i < n; ++i) {
      text += '|';
      text += atoms[rng() % std::size(atoms)];
    }
    // Sends a command first so that a request is waiting for this round's reply.
    app().send_command("exit");
    if (rng() % 2)
      reply(text);
    else {
      sim().http().reply(pending_channel_request().id, text);
    }
    if (round % 50 == 49) app().on_upload_reply(text);
  }
}

}  // namespace
}  // namespace jr::testing

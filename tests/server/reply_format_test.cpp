// The joke-list layout at its exact positions (B = 3 + 14 T, tellers, advert values), the short
// replies, and the leaderboard ranking.
#include <gtest/gtest.h>

#include "server/base/text_fields.h"
#include "server/protocol/joke_list_reply.h"
#include "server/protocol/teller_ranking.h"

namespace jr::server {
namespace {

JokeRecord joke(int64_t rank, int64_t id) {
  JokeRecord j;
  j.rank = rank;
  j.id = id;
  j.title = "Title " + std::to_string(id);
  j.teller_name = "Teller";
  j.teller_id = "anonym";
  j.rate = "1.2";
  j.background = "backgr_3";
  j.created = 1700000000;
  j.listens = 9;
  j.length_s = 12;
  j.votes_minus = 1;
  j.votes_plus = 3;
  j.fb_post = "1_2";
  j.strong = 1;
  j.loudness = 40;
  return j;
}

TEST(ReplyFormat, AccessWithTwoJokesAndThreeTellersHasFieldsWhereTheAppReadsThem) {
  ListTrailer t;
  t.message_kind = "message";
  t.message_text = "Hello";
  t.heard = {12, 40};
  t.voted = {40};
  t.counts = {{"EN", 120}, {"FR", 45}};
  t.stream_url = "http://s/live.mp3";
  t.tellers = {{"A", "1", "80", 5, 2}, {"B", "anonym", "", 0, 1}, {"C", "3", "50", 2, 1}};
  t.ads = {1, 4, 6};
  auto f = split_fields(format_list_reply("access", 777, {joke(17, 403), joke(18, 404)}, t));
  ASSERT_EQ(f.size(), 56u);
  EXPECT_EQ(f[0], "access");
  EXPECT_EQ(f[1], "777");
  EXPECT_EQ(f[2], "2");
  std::vector<std::string> first(f.begin() + 3, f.begin() + 17);
  EXPECT_EQ(first, (std::vector<std::string>{"17.403", "Title 403", "Teller", "1.2", "backgr_3", "2023-11-14", "9",
                                             "12", "1", "3", "anonym", "1_2", "1", "40"}));
  EXPECT_EQ(f[17], "18.404");
  EXPECT_EQ(f[31], "message");
  EXPECT_EQ(f[32], "Hello");
  EXPECT_EQ(f[33], "12,40,");
  EXPECT_EQ(f[34], "40,");
  EXPECT_EQ(f[35], "EN,120,FR,45");
  EXPECT_EQ(f[36], "http://s/live.mp3");
  EXPECT_EQ(f[37], "3");
  EXPECT_EQ(f[38], "A");
  EXPECT_EQ(f[45], "");  // B has no score
  EXPECT_EQ(f[52], "1");
  EXPECT_EQ(f[53], "1");
  EXPECT_EQ(f[54], "4");
  EXPECT_EQ(f[55], "6");
}

TEST(ReplyFormat, TheReplyInPiecesIsTheSameTextAsTheReplyInOne) {
  ListTrailer full;
  full.message_kind = "mentenanta";
  full.message_text = "Back soon";
  full.heard = {3, 5};
  full.voted = {5};
  full.stream_url = "http://s/live.mp3";
  full.ads = {0, 2, 9};
  std::vector<JokeRecord> many;
  for (int64_t i = 1; i <= 30; ++i) many.push_back(joke(i, 100 + i));
  std::vector<std::pair<std::string, int64_t>> counts = {{"EN", 30}, {"FR", 0}};
  std::vector<TellerRow> tellers = {{"A", "1", "80", 5, 2}, {"B", "anonym", "", 0, 1}};
  for (const auto& jokes : {std::vector<JokeRecord>{}, many}) {
    for (const ListTrailer& t : {ListTrailer{}, full}) {
      SharedListParts parts = format_shared_parts(jokes, counts, tellers);
      std::string whole = format_list_reply("access", 42, parts, t);
      EXPECT_EQ(list_reply_body("access", 42, share_parts(parts), t).text(), whole);
    }
  }
}

TEST(ReplyFormat, EmptyListPutsTheTrailerAtFieldThree) {
  auto f = split_fields(format_list_reply("access", 5, std::vector<JokeRecord>{}, ListTrailer{}));
  ASSERT_EQ(f.size(), 3u + 7 + 3);
  EXPECT_EQ(f[2], "0");
  EXPECT_EQ(f[3], "none");
  EXPECT_EQ(f[9], "0");
}

TEST(ReplyFormat, StoredTextsCannotShiftFields) {
  JokeRecord j = joke(1, 1);
  j.title = "a|b|c";
  j.teller_name = "x\ny";
  auto f = split_fields(format_search_reply("N", {j}));
  ASSERT_EQ(f.size(), 3u + 14);
  EXPECT_EQ(f[4], "a/b/c");
  EXPECT_EQ(f[5], "x y");
}

TEST(ReplyFormat, TheUploadersJokeMovesToTheEndAndTheRestKeepTheirOrder) {
  auto ids = [](const std::vector<JokeRecord>& jokes) {
    std::vector<int64_t> out;
    for (const auto& j : jokes) out.push_back(j.id);
    return out;
  };
  auto list = [](const std::vector<int64_t>& wanted) {
    std::vector<JokeRecord> out;
    for (int64_t id : wanted) {
      JokeRecord j;
      j.id = id;
      out.push_back(j);
    }
    return out;
  };
  struct Case {
    std::vector<int64_t> in;
    int64_t mine;
    std::vector<int64_t> out;
  } cases[] = {
      {{1, 2, 3}, 3, {1, 2, 3}},        // already last
      {{1, 2, 3, 4}, 2, {1, 3, 4, 2}},  // others published after it
      {{5}, 5, {5}},
      {{1, 2}, 9, {1, 2}},  // not in the list (moderated away meanwhile)
      {{}, 1, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(with_joke_last(list(c.in), c.mine)), c.out) << c.mine;
}

TEST(ReplyFormat, ShortReplies) {
  EXPECT_EQ(format_welcome({{"RO", 3}, {"EN", 0}}, 123), "welcome|RO,3,EN,0|123");
  EXPECT_EQ(format_check_vote(true, true), "check_vote|PLUS|voted");
  EXPECT_EQ(split_fields(format_check_vote(false, false))[2] == "voted", false);
  EXPECT_EQ(format_trimite_failed("No | way"), "trimite_failed|No / way");
  EXPECT_EQ(format_trimite_approval(9, "Thanks"), "trimite_approval|9|Thanks");
  EXPECT_EQ(format_search_reply("ALL", {}), "search|ALL|0");
}

TEST(TellerRanking, ScoreRoundsUpThenVotesThenJokesBreakTies) {
  std::vector<TellerStats> stats = {
      {"NoVotes", "1", 0, 0, 9},     {"Seventy-five", "2", 20, 7, 3}, {"Hundred", "3", 1, 0, 1},
      {"HundredMore", "4", 4, 0, 1}, {"Half", "5", 1, 1, 2},          {"HalfMoreJokes", "6", 1, 1, 5},
  };
  auto rows = rank_tellers(stats, 100);
  std::vector<std::string> order;
  for (const auto& r : rows) order.push_back(r.name);
  EXPECT_EQ(order,
            (std::vector<std::string>{"HundredMore", "Hundred", "Seventy-five", "HalfMoreJokes", "Half", "NoVotes"}));
  EXPECT_EQ(rows[2].score, "75");  // 74.07 % rounds up
  EXPECT_EQ(rows[2].votes, 27);
  EXPECT_EQ(rows[5].score, "");
  EXPECT_EQ(rank_tellers(stats, 2).size(), 2u);
}

}  // namespace
}  // namespace jr::server

// The request channel against a running server: every reply form read back field by field,
// searches, votes with and without a verified session, the secure endpoint, errors and events.
#include <gtest/gtest.h>

#include "server/base/text_fields.h"
#include "support/server_fixture.h"

namespace jr::server::test {
namespace {

// Sends commands to a running server as the app would and reads the replies back field by field.
// Most tests first call access, which fills in an installation and a session number, and pass
// those on to later commands; votes also need a session that was verified for the user. Effects
// such as counts, heard jokes and hidden jokes are then observed through a further access reply,
// not by looking into storage. Fields are checked by position, so adding or moving one in a reply
// breaks these tests.
class ServerProtocol : public ServerFixture {};

TEST_F(ServerProtocol, WelcomeGivesCountsOfAllEditionsAndANewInstallation) {
  add_joke("FR", "Une blague");
  // NaN stands for an installation that has no number yet, which is what makes the server hand one
  // out.
  auto f = split_fields(command("welcome|", kNoLogin, "NaN", "NA"));
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0], "welcome");
  EXPECT_EQ(f[1], "RO,0,RO_KZ,0,EN,0,FR,1,IT,0,PT_BR,0,PT_PT,0,SP,0");
  auto inst = parse_id(f[2]);
  ASSERT_TRUE(inst);
  EXPECT_GE(*inst, 100000000);
  // A known installation keeps its number.
  EXPECT_EQ(split_fields(command("welcome|", kNoLogin, f[2], "NA"))[2], f[2]);
}

TEST_F(ServerProtocol, AccessReplyLaysOutJokesTrailerTellersAndAdverts) {
  // The last two arguments are plus and minus votes; they come back in fields 9 and 8 of the joke,
  // in that reversed order.
  int64_t a = add_joke("EN", "First one", "Ana Pop", "100001000000001", 3, 1);
  int64_t b = add_joke("EN", "Second one", "Dan Lee", "100001000000002", 0, 0);
  add_joke("FR", "Autre", "Luc", "100001000000003");
  std::string inst, session;
  ListReply r = access("EN", inst, session);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.name, "access");
  EXPECT_TRUE(parse_id(r.session));
  ASSERT_EQ(r.jokes.size(), 2u);
  const auto& j = r.jokes[0];
  // The first field joins the row's place in the list, counted from 1, to the joke's id with a
  // dot.
  EXPECT_EQ(j[0], "1." + std::to_string(a));
  EXPECT_EQ(j[1], "First one");
  EXPECT_EQ(j[2], "Ana Pop");
  EXPECT_EQ(j[3], "1");
  EXPECT_EQ(j[4], "backgr_1");
  EXPECT_EQ(j[5].size(), 10u);  // YYYY-MM-DD
  EXPECT_EQ(j[6], "0");
  EXPECT_EQ(j[7], "5");
  EXPECT_EQ(j[8], "1");
  EXPECT_EQ(j[9], "3");
  EXPECT_EQ(j[10], "100001000000001");
  // The second half is the joke's id added to a fixed base, so id 7 would give 200000000000007.
  EXPECT_EQ(j[11], "100000000000002_" + std::to_string(200000000000000 + a));
  EXPECT_EQ(j[12], "0");
  EXPECT_EQ(j[13], "0");
  EXPECT_EQ(r.jokes[1][0], "2." + std::to_string(b));
  EXPECT_EQ(r.message_kind, "none");
  EXPECT_EQ(r.heard, "");
  EXPECT_EQ(r.voted, "");
  // The counts cover all editions, so FR shows 1 although the list itself holds only the EN jokes.
  EXPECT_EQ(r.counts, "RO,0,RO_KZ,0,EN,2,FR,1,IT,0,PT_BR,0,PT_PT,0,SP,0");
  EXPECT_EQ(r.stream, server_->base_url() + "/radio/live.mp3");
  ASSERT_EQ(r.tellers.size(), 2u);
  // The third field is the share of plus votes in percent: 3 of 4 gives 75, followed by the 4
  // votes and the 1 joke. A teller without votes has an empty share, not 0, and is still listed.
  EXPECT_EQ(r.tellers[0], (std::vector<std::string>{"Ana Pop", "100001000000001", "75", "4", "1"}));
  EXPECT_EQ(r.tellers[1], (std::vector<std::string>{"Dan Lee", "100001000000002", "", "0", "1"}));
  EXPECT_EQ(r.campaign, "1");
  EXPECT_EQ(r.counter_ref, "4");
  EXPECT_EQ(r.counter_set, "6");
  // A fresh installation keeps the first session number, and later accesses of the same
  // installation go on in that session (an access writes no new one).
  EXPECT_EQ(inst, session);
  std::string inst2, session2;
  access("EN", inst2, session2, inst);
  EXPECT_EQ(session2, session);
}

TEST_F(ServerProtocol, PlaysAreCountedAndListedAsHeardForThatInstallation) {
  int64_t a = add_joke("EN", "Heard joke");
  int64_t b = add_joke("EN", "Other joke");
  std::string inst, session;
  access("EN", inst, session);
  EXPECT_EQ(command("click_play|" + std::to_string(a) + "|", kNoLogin, inst), "ok");
  // The same installation plays the joke twice: both plays raise the counter to 2, but the heard
  // list names the joke once.
  EXPECT_EQ(command("click_play|" + std::to_string(a) + "|", kNoLogin, inst), "ok");
  EXPECT_EQ(command("click_play|0|", kNoLogin, inst), "ok");  // the live radio
  ListReply r = access("EN", inst, session, inst);
  // Each id in the list is followed by a comma, the last one too. The radio's id 0 must not
  // appear.
  EXPECT_EQ(r.heard, std::to_string(a) + ",");
  EXPECT_EQ(r.jokes[0][6], "2");
  EXPECT_EQ(r.jokes[1][6], "0");
  std::string other_inst, other_session;
  EXPECT_EQ(access("EN", other_inst, other_session).heard, "");
  (void)b;
}

// The term is matched as literal text against titles and teller names, without regard to case,
// while the field after it picks a teller by id. The percent sign and underscore are wildcards in
// SQL LIKE: unescaped, either would match all four jokes instead of the one that contains it. The
// quote rows check that a term cannot end the SQL string early.
TEST_F(ServerProtocol, SearchKindsAndLiteralMatching) {
  int64_t pct = add_joke("EN", "100% true", "Ana Pop", "100001000000001");
  add_joke("EN", "snake_case", "Dan Lee", "100001000000002");
  add_joke("EN", "It's \"quoted\"", "Anonym", "anonym");
  add_joke("EN", "Nothing special", "Ana Pop", "100001000000001");
  struct Case {
    std::string params, kind;
    size_t count;
  } cases[] = {
      {"search|", "N", 4},
      {"search||ALL", "ALL", 4},
      {"search||100001000000001", "Y", 2},
      {"search||anonym", "Y", 1},
      {"search|%", "N", 1},
      {"search|_", "N", 1},
      {"search|'", "N", 1},
      {"search|\"", "N", 1},
      {"search|' OR '1'='1", "N", 0},
      {"search|%' OR 1=1 --", "N", 0},
      {"search|ANA POP", "N", 2},
      {"search|xyz", "N", 0},
  };
  for (const auto& c : cases) {
    SearchReply r = parse_search_reply(command(c.params));
    ASSERT_TRUE(r.ok) << c.params;
    EXPECT_EQ(r.kind, c.kind) << c.params;
    EXPECT_EQ(r.jokes.size(), c.count) << c.params;
  }
  // A single result is numbered from 1 again, so the number is its place in the reply, not in the
  // whole edition.
  EXPECT_EQ(parse_search_reply(command("search|%")).jokes[0][0], "1." + std::to_string(pct));
}

TEST_F(ServerProtocol, VoteNeedsASessionVerifiedForThatUserAndCountsOnce) {
  int64_t j = add_joke("EN", "Vote for me");
  std::string id = std::to_string(j);
  // A user id that nobody verified: refused.
  std::string inst, session;
  // Naming a user in the access request is only a claim; it leaves the session unverified, so the
  // vote below is refused.
  access("EN", inst, session, "NaN", "100001000000777|0|0|0|0|0|FB");
  EXPECT_EQ(command("check_vote|PLUS|" + id + "|" + session, "100001000000777|0|0|0|0|0|FB", inst), "secure_failed");

  TestUser u = verified_user("Vera Voter");
  EXPECT_EQ(command("check_vote|PLUS|" + id + "|" + u.session, u.normal(), u.installation), "check_vote|PLUS|voted");
  // The second vote goes the other way, to show that one user has one vote per joke and cannot
  // switch it. The reply still echoes the direction asked for.
  auto again = split_fields(command("check_vote|MINUS|" + id + "|" + u.session, u.normal(), u.installation));
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0], "check_vote");
  EXPECT_EQ(again[1], "MINUS");
  EXPECT_NE(again[2], "voted");

  // Someone else claiming Vera's id on their own session, or Vera's session with another id.
  EXPECT_EQ(command("check_vote|PLUS|" + id + "|" + session, u.normal(), inst), "secure_failed");
  EXPECT_EQ(command("check_vote|PLUS|" + id + "|" + u.session, "100001000000777|0|0|0|0|0|FB", inst), "secure_failed");

  ListReply r = access("EN", u.installation, session, u.installation, u.normal());
  // Plus stays at 1 and minus at 0, so the refused second vote neither added to nor replaced the
  // first.
  EXPECT_EQ(r.jokes[0][9], "1");
  EXPECT_EQ(r.jokes[0][8], "0");
  EXPECT_EQ(r.voted, id + ",");

  // After logout the installation's sessions are no longer verified.
  EXPECT_EQ(command("logout", u.normal(), u.installation), "ok");
  // A fresh joke is used so that the refusal can only come from the logout, not from the vote
  // already cast.
  int64_t k = add_joke("EN", "Another");
  EXPECT_EQ(command("check_vote|PLUS|" + std::to_string(k) + "|" + u.session, u.normal(), u.installation),
            "secure_failed");
}

// A session is verified only when the user id, the token and the session all hold together. The
// good row comes last and uses the same session as most of the bad ones, which shows that failed
// attempts neither verify it nor spoil it.
TEST_F(ServerProtocol, SecureEndpointRefusesWrongTokensUsersAndSessions) {
  TestUser u = verified_user("Sam Secure");
  std::string inst, session;
  access("EN", inst, session);
  struct Case {
    std::string fb, session, reply;
  } cases[] = {
      {u.user_id + "|wrong-token|FB", session, "secure_failed"},
      {"100001000000999|" + u.token + "|FB", session, "secure_failed"},
      {u.user_id + "|" + u.token + "|FB", "123", "secure_failed"},
      {u.user_id + "|" + u.token + "|FB", "abc", "secure_failed"},
      {u.user_id + "|" + u.token, session, "secure_failed"},
      {"", session, "secure_failed"},
      {u.user_id + "|" + u.token + "|FB", session, "secure_completed"},
  };
  for (const auto& c : cases) EXPECT_EQ(secure(c.fb, c.session), c.reply) << c.fb << " / " << c.session;
  // The secure endpoint is not offered over plain HTTP.
  auto res = http_->Post("/en.php", httplib::Params{{"fb_response", u.user_id + "|" + u.token + "|FB"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

// Each row is refused with a reply whose first field contains "error". A real joke id is used in
// the vote rows so that the bad direction or the absent session is the only fault. A search needs
// its second field even when empty: "search|" is valid, "search" is not.
TEST_F(ServerProtocol, MalformedCommandsGetAnErrorReply) {
  int64_t j = add_joke("EN", "Some joke");
  std::string id = std::to_string(j);
  struct Case {
    std::string params, country;
  } cases[] = {
      {"bogus", "EN"},
      {"", "EN"},
      {"access|ORG|en_US", "NA"},
      {"access|ORG|en_US", "XX"},
      {"search", "EN"},
      {"search||abc", "EN"},
      {"check_vote|UP|" + id + "|1", "EN"},
      {"check_vote|PLUS|x|1", "EN"},
      {"check_vote|PLUS|" + id, "EN"},
      {"click_play|../1|", "EN"},
      {"click_report|1 OR 1=1|", "EN"},
  };
  for (const auto& c : cases) {
    auto f = split_fields(command(c.params, kNoLogin, "NaN", c.country));
    EXPECT_NE(f[0].find("error"), std::string::npos) << c.params;
  }
}

TEST_F(ServerProtocol, EventCommandsAndProbesAnswerPlainly) {
  int64_t j = add_joke("EN", "Shared joke");
  for (std::string p : {"exit", "click_start_rec", "click_stop_rec", "click_like|EN", "click_like|1", "click_share|0",
                        "login|EN", "ad_opened|nav", "ad_closed|down", "ad_click|send", "ad_failed|rew|3|No fill",
                        "ad_failed|int", "ad_reward|send"})
    EXPECT_EQ(command(p), "ok") << p;
  EXPECT_EQ(command("click_share|" + std::to_string(j)), "ok");
  // A plain GET and a large body without any command both get a bare "ok" instead of an error
  // reply.
  auto get = http_->Get("/en/req.php");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->body, "ok");
  auto probe = http_->Post("/en/req.php", std::string(50000, 'x'), "application/octet-stream");
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->body, "ok");
}

TEST_F(ServerProtocol, ReportsHideAJokeAndItsAudioAtTheThreshold) {
  int64_t j = add_joke("EN", "Rude joke");
  add_joke("EN", "Nice joke");
  std::string path = "/en/data/" + std::to_string(j) + ".mp3";
  // The audio must be reachable beforehand, or the 404 at the end would prove nothing about the
  // reports.
  ASSERT_EQ(http_->Get(path.c_str())->status, 200);
  // Reporters with some history: installations a day old that heard the joke.
  std::vector<std::string> reporters(5);
  for (auto& inst : reporters) {
    std::string session;
    access("EN", inst, session);
    EXPECT_EQ(command("click_play|" + std::to_string(j) + "|", kNoLogin, inst), "ok");
  }
  // Two days take the reporters past the minimum age for reporting, while their installations are
  // still far from expiring.
  advance(2 * 86400);
  for (const auto& reporter : reporters)
    EXPECT_EQ(command("click_report|" + std::to_string(j) + "|", kNoLogin, reporter), "ok");
  // A new installation that reported nothing asks for the list, so the joke is shown to be hidden
  // from everyone and not just from its reporters.
  std::string inst, session;
  ListReply r = access("EN", inst, session);
  ASSERT_EQ(r.jokes.size(), 1u);
  EXPECT_EQ(r.jokes[0][1], "Nice joke");
  EXPECT_EQ(http_->Get(path.c_str())->status, 404);
}

}  // namespace
}  // namespace jr::server::test

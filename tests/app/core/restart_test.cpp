// A new run of the app on the same device finds what the last run saved: the installation
// number, the edition, the heard and the voted jokes (read from the store backend, not from
// values the old controller held).
#include "support/app_fixture.h"

namespace jr::testing {
namespace {

class RestartTest : public AppTest {};

TEST_F(RestartTest, TheInstallationNumberOfTheWelcomeReplyIsSavedAtOnce) {
  make_app("MULTI");
  invoke();
  advance(100);
  reply("welcome|EN,1|5");
  EXPECT_EQ(main_store().text("main_session_id"), "5");
}

TEST_F(RestartTest, TheInstallationNumberOfTheAccessReplyIsSavedAtOnce) {
  sim().store_backend().seed("main_stored_data", "country", std::string("EN"));
  make_app("MULTI");
  invoke();
  advance(100);
  reply(access_reply(jokes(2), {}, "77"));
  EXPECT_EQ(main_store().text("main_session_id"), "77");
}

TEST_F(RestartTest, ANewRunFindsTheInstallationTheEditionAndTheHeardAndVotedJokes) {
  // A fresh installation: the edition list, English, the home screen.
  make_app("MULTI");
  invoke();
  advance(100);
  reply("welcome|EN,1|5");
  tap("button_english");
  advance(2100);
  TestTrailer t;
  t.heard = "101,102,";
  t.voted = "102,";
  reply(access_reply(jokes(3), t, "5"));
  ASSERT_EQ(app().country, "EN");

  restart();
  invoke();
  advance(100);
  // Straight to the edition's access (no list), as the same installation.
  const auto& access = pending_channel_request();
  EXPECT_EQ(access.field("params").rfind("access|", 0), 0u) << access.field("params");
  EXPECT_EQ(access.field("main_session_id"), "5");
  EXPECT_FALSE(visible("white_cover"));
  reply(access_reply(jokes(3)));
  EXPECT_EQ(app().country, "EN");
  // The new run's store came from the disk.
  auto& en = live_store("en_stored_data");
  EXPECT_EQ(en.text("played").value_or(""), "|102|101|");
  EXPECT_EQ(en.text("voted").value_or(""), "|102|");
  EXPECT_EQ(main_store().text("country"), "EN");
}

}  // namespace
}  // namespace jr::testing

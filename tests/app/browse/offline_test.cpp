// Listening without the network on the simulator: a start with the server unreachable opens
// the last list, plays the jokes heard before from the device and says which need the network;
// the network back, the next access catches up and drops what the server no longer lists.
#include "editions/catalogue.h"
#include "tests/app/audio/playback_fixture.h"

namespace jr::testing {
namespace {

class OfflineTest : public PlaybackTest {
 protected:
  // Plays the shown joke to its end of loading: its MP3 is delivered.
  void hear_shown_joke() {
    tap_play();
    deliver(joke_mp3(1));
    ASSERT_EQ(app().loaded, 1);
  }
  // A new run of the app on the same phone, the server unreachable.
  void restart_without_network() {
    app_.reset();
    auto old = std::move(sim_);
    sim_ = std::make_unique<sim::SimPlatform>();
    sim().carry_over_disk(*old);
    make_app("MULTI");
    invoke();
    advance(100);
    fail();
    advance(2000);
  }
  std::string msg(editions::Msg m) { return std::string(*editions::text(m, "EN")); }
};

TEST_F(OfflineTest, AStartWithoutTheNetworkPlaysTheHeardJokesFromTheDevice) {
  open_first_joke();
  hear_shown_joke();
  EXPECT_TRUE(sim().media().has("EN_101"));
  tap_right_arrow();  // joke 102: shown, never played
  EXPECT_FALSE(sim().media().has("EN_102"));

  restart_without_network();
  EXPECT_TRUE(app().offline);
  EXPECT_EQ(app().total_bancuri, 3) << "the last list the server sent";
  EXPECT_EQ(app().banc_temp_id, 0);
  EXPECT_EQ(text("info"), msg(editions::Msg::YouAreOffline));

  tap_right_arrow();  // joke 101
  ASSERT_EQ(app().banc_id, 101);
  const int downloads = mp3_requests_sent();
  tap_play();
  EXPECT_EQ(mp3_requests_sent(), downloads) << "played from the device";
  EXPECT_EQ(app().loaded, 1);
  advance(850);
  ASSERT_NE(app().channel_voice, 0u) << "the voice starts after the loop's fade";
  EXPECT_TRUE(sim().mixer().playing(app().channel_voice));

  tap_right_arrow();  // joke 102 was never heard here
  EXPECT_EQ(text("info"), msg(editions::Msg::OfflineJokeNeedsTheNetwork));
}

TEST_F(OfflineTest, TheNetworkBackTheListCatchesUpAndHiddenJokesAreDropped) {
  open_first_joke();
  hear_shown_joke();
  tap_right_arrow();
  hear_shown_joke();
  ASSERT_TRUE(sim().media().has("EN_101"));
  ASSERT_TRUE(sim().media().has("EN_102"));

  restart_without_network();
  ASSERT_TRUE(app().offline);
  // Still no network at the first try from the home screen.
  advance(30000);
  fail();
  EXPECT_TRUE(app().offline);
  EXPECT_EQ(text("info"), msg(editions::Msg::YouAreOffline));
  // The next one reaches the server, which has since hidden joke 101.
  advance(30000);
  auto list = jokes(3);
  list.erase(list.begin());
  reply(access_reply(list));
  EXPECT_FALSE(app().offline);
  EXPECT_EQ(app().total_bancuri, 2);
  EXPECT_FALSE(sim().media().has("EN_101"));
  EXPECT_TRUE(sim().media().has("EN_102"));
  const size_t sent = commands_sent().size();
  advance(60000);
  EXPECT_EQ(commands_sent().size(), sent) << "online: no more asking";
}

// The kept list lives in a store of its own, so the edition's store, saved at every joke shown,
// does not carry it. A list an earlier version kept inside the edition's store still opens
// without the network, and the next list from the server takes its place.
TEST_F(OfflineTest, AListKeptInTheEditionsStoreByAnEarlierVersionStillOpens) {
  open_first_joke();
  auto& disk = sim().store_backend();
  const auto kept = disk.saved_value("en_stored_data_kept_list", "offline_list");
  ASSERT_TRUE(kept);
  EXPECT_FALSE(edition_store("en_stored_data").has("offline_list"));
  // The phone as an earlier version left it.
  disk.save("en_stored_data_kept_list", {{"offline_list", std::nullopt}});
  disk.seed("en_stored_data", "offline_list", *kept);

  restart_without_network();
  ASSERT_TRUE(app().offline);
  EXPECT_EQ(app().total_bancuri, 3) << "the list the earlier version kept";
  advance(30000);  // the next try reaches the server
  reply(access_reply(jokes(2)));
  EXPECT_FALSE(app().offline);
  EXPECT_FALSE(edition_store("en_stored_data").has("offline_list"));
  EXPECT_EQ(edition_store("en_stored_data_kept_list").text("offline_list").value_or(""),
            app().params_received.text());
  EXPECT_EQ(app().total_bancuri, 2);
}

// A new list keeps the files of the jokes it names under the keys the app makes of their ids,
// and the other editions' files; any other key of the edition goes.
TEST_F(OfflineTest, ANewListKeepsTheFilesOfTheJokesItNamesAndOfOtherEditions) {
  open_first_joke();
  hear_shown_joke();  // EN_101
  const std::vector<uint8_t> bytes = joke_mp3(1);
  for (const char* key : {"EN_0101", "EN_101.5", "EN_1e2", "EN_", "FR_101"})
    sim().media().put(key, bytes);
  restart_without_network();
  ASSERT_TRUE(app().offline);
  advance(30000);  // the next try reaches the server
  reply(access_reply(jokes(3)));
  ASSERT_FALSE(app().offline);
  EXPECT_TRUE(sim().media().has("EN_101"));
  EXPECT_TRUE(sim().media().has("FR_101"));
  for (const char* key : {"EN_0101", "EN_101.5", "EN_1e2", "EN_"})
    EXPECT_FALSE(sim().media().has(key)) << key;
}

// RO's keys are a prefix of RO_KZ's: a list of the one edition leaves the other's files alone.
TEST_F(OfflineTest, AListLeavesTheFilesOfAnEditionWhoseCodeGoesOnFromItsOwn) {
  const std::vector<uint8_t> bytes = joke_mp3(1);
  for (const char* key : {"RO_101", "RO_7", "RO_KZ_101", "RO_KZ_7"}) sim().media().put(key, bytes);
  launch_into("RO", jokes(3));
  for (const char* key : {"RO_101", "RO_KZ_101", "RO_KZ_7"})
    EXPECT_TRUE(sim().media().has(key)) << key;
  EXPECT_FALSE(sim().media().has("RO_7")) << "no longer listed";
}

TEST_F(OfflineTest, AllJokesOpensTheKeptListAndAnUnheardJokeSaysItNeedsTheNetwork) {
  open_first_joke();
  hear_shown_joke();  // 101 kept; 102 and 103 never played

  restart_without_network();
  ASSERT_TRUE(app().offline);
  EXPECT_EQ(ctl("info").y, 400) << "on the home screen, below the dark header";
  const size_t sent = commands_sent().size();
  tap("button_listen_one");
  EXPECT_EQ(commands_sent().size(), sent) << "no search sent without the network";
  EXPECT_FALSE(visible("grey_cover")) << "no cover waiting for a reply that cannot come";
  EXPECT_EQ(app().banc_temp_id, 1) << "the kept list, at its first joke";
  EXPECT_EQ(app().banc_id, 101);
  EXPECT_EQ(text("info"), msg(editions::Msg::YouAreOffline));
  EXPECT_EQ(ctl("info").y, 81) << "at the top of the joke view";

  tap_right_arrow();  // 102, never heard here
  ASSERT_EQ(app().banc_id, 102);
  tap_play();
  sim().http().fail(mp3_request().id, "offline");  // its download
  EXPECT_EQ(text("info"), msg(editions::Msg::OfflineJokeNeedsTheNetwork))
      << "not the generic load error";
}

TEST_F(OfflineTest, OnlineAFailedJokeDownloadIsTheLoadError) {
  open_first_joke();
  tap_play();
  sim().http().fail(mp3_request().id, "connection refused");
  EXPECT_EQ(text("info"), msg(editions::Msg::OopsErrorWhileLoadingTheJoke));
}

TEST_F(OfflineTest, WithNoListKeptAFailedStartIsTheUsualConnectionMessage) {
  make_app("KZ");
  invoke();
  advance(100);
  fail();
  EXPECT_FALSE(app().offline);
  EXPECT_EQ(text("info"), *editions::text(editions::Msg::ConnectionDown, "RO_KZ"));
}

}  // namespace
}  // namespace jr::testing

// Adverts on the simulator: the SDK's set-up and units, interstitials counted by steps through
// the list, the first close of the record panel, the rewarded-video gate, every advert event
// reported with its reason, flag_exit around an advert, and failures.
#include "social_fixture.h"

namespace jr::testing {
namespace {

using platform::AdKind;

class AdsTest : public SocialTest {
 protected:
  // Joke 1 of twelve (one step already counted), adverts as the trailer says, an
  // interstitial and a video loaded.
  void at_joke_one(const std::string& campaign = "1", const std::string& ref = "2",
                   const std::string& set = "5") {
    TestTrailer t;
    t.campaign = campaign;
    t.counter_ref = ref;
    t.counter_set = set;
    launch_into("EN", jokes(12), t);
    ads().fire_loaded(AdKind::Interstitial);
    ads().fire_loaded(AdKind::Rewarded);
    tap_right_arrow();
  }
  int interstitials() { return ads().shows(AdKind::Interstitial); }
  // The publish press's gate once its checks have passed.
  void publish_gate() {
    app().flag_admob = 0;
    app().flag_admob_move_down = 2;
    app().admob_counter = app().admob_counter_ref - 1;
    app().start_admob_ad("send");
  }
};

TEST_F(AdsTest, StartUpAndTheEditionsUnits) {
  struct Case {
    const char* app_setting;
    const char* platform;
    const char* edition;
    const char* app_id;
    const char* interstitial;
    const char* rewarded;
  };
  const Case cases[] = {
      {"MULTI", "ANDROID", "EN", "ca-app-local~multi-android", "local/multi/android/int",
       "local/multi/android/rew"},
      {"MULTI", "IOS", "FR", "ca-app-local~multi-ios", "local/multi/ios/int",
       "local/multi/ios/rew"},
      {"KZ", "ANDROID", "RO_KZ", "ca-app-local~kz-android", "local/kz/android/int",
       "local/kz/android/rew"},
      {"KZ", "IOS", "RO_KZ", "ca-app-local~kz-ios", "local/kz/ios/int", "local/kz/ios/rew"},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    if (std::string(c.app_setting) == "MULTI")
      sim().store_backend().seed("main_stored_data", "country", c.edition);
    make_app(c.app_setting, c.platform);
    EXPECT_EQ(ads().inits(), 1);
    EXPECT_EQ(ads().app_id(), c.app_id);
    EXPECT_EQ(ads().loads(AdKind::Interstitial), 0);  // nothing until the access reply
    launch_into(c.edition, jokes(2));
    EXPECT_EQ(ads().interstitial_unit(), c.interstitial) << c.edition;
    EXPECT_EQ(ads().rewarded_unit(), c.rewarded) << c.edition;
    EXPECT_EQ(app().admob_video_adunit, c.rewarded);
    EXPECT_EQ(ads().loads(AdKind::Interstitial), 1);
    EXPECT_EQ(ads().loads(AdKind::Rewarded), 1);
  }
}

TEST_F(AdsTest, TheAccessReplySetsTheThreeValues) {
  at_joke_one("3", "4", "9");
  EXPECT_EQ(app().admob_campaign, 3);
  EXPECT_EQ(app().admob_counter_ref, 4);
  EXPECT_EQ(app().admob_counter_set, 9);
}

TEST_F(AdsTest, CampaignZeroShowsNoneButCountsEveryStep) {
  at_joke_one("0");
  for (int i = 0; i < 6; ++i) swipe_left();
  EXPECT_EQ(interstitials(), 0);
  EXPECT_EQ(app().admob_counter, 7);
  EXPECT_EQ(app().flag_admob, 0);
}

TEST_F(AdsTest, InterstitialsAtTheDueCountsWithTheTwentySecondBlock) {
  at_joke_one();  // step 1
  EXPECT_EQ(interstitials(), 0);
  const size_t before = log_size();
  swipe_left();  // step 2: due
  EXPECT_EQ(interstitials(), 1);
  EXPECT_EQ(app().flag_admob, 1);
  EXPECT_EQ(app().flag_exit, 1);
  EXPECT_EQ(app().admob_ad_type, "nav");
  EXPECT_EQ(app().admob_counter_ref, 5);
  ads().fire_opened(AdKind::Interstitial);
  ads().fire_closed(AdKind::Interstitial);
  EXPECT_EQ(commands_since(before), (std::vector<std::string>{"ad_opened|nav", "ad_closed|nav"}));
  EXPECT_EQ(app().flag_exit, 0);
  EXPECT_EQ(ads().loads(AdKind::Interstitial), 2);  // the close reloads both
  EXPECT_EQ(ads().loads(AdKind::Rewarded), 2);
  ads().fire_loaded(AdKind::Interstitial);

  for (int i = 0; i < 5; ++i) swipe_left();  // steps 3 to 7, inside the 20 s
  EXPECT_EQ(interstitials(), 1);
  advance(20000);
  EXPECT_EQ(app().flag_admob, 0);
  EXPECT_EQ(app().admob_counter, 0);
  for (int i = 0; i < 4; ++i) swipe_right();
  EXPECT_EQ(interstitials(), 1);
  swipe_right();  // the fifth step after the reset
  EXPECT_EQ(interstitials(), 2);
}

TEST_F(AdsTest, ACountPastTheDueOneWaitsForTheReset) {
  at_joke_one("1", "1", "5");  // due at step 1, which the arrow made: shown
  ASSERT_EQ(interstitials(), 1);
  advance(20000);
  ads().fire_loaded(AdKind::Interstitial);
  app().admob_counter = 6;  // past the due 5
  for (int i = 0; i < 5; ++i) swipe_left();
  EXPECT_EQ(interstitials(), 1);
}

TEST_F(AdsTest, NoAdvertReadyStillBlocksButLeavingTheAppIsAnExit) {
  at_joke_one();
  ads().fire_failed(AdKind::Interstitial);  // the loaded one went stale
  const size_t before = log_size();
  swipe_left();
  EXPECT_EQ(interstitials(), 0);
  EXPECT_EQ(app().flag_admob, 1);
  EXPECT_EQ(app().admob_counter_ref, 5);
  EXPECT_EQ(app().flag_exit, 0);  // nothing on screen
  deactivate();
  EXPECT_EQ(commands_since(before), std::vector<std::string>{"exit"});
}

TEST_F(AdsTest, LeavingTheAppWhileAnAdvertShowsIsNoExit) {
  at_joke_one();
  swipe_left();
  ASSERT_EQ(interstitials(), 1);
  const size_t before = log_size();
  deactivate();
  EXPECT_TRUE(commands_since(before).empty());
  ads().fire_left_app(AdKind::Interstitial);  // the user followed the advert
  EXPECT_EQ(commands_since(before), std::vector<std::string>{"ad_click|nav"});
  EXPECT_EQ(app().flag_exit, 0);
  EXPECT_EQ(ads().loads(AdKind::Interstitial), 2);
  deactivate();
  EXPECT_EQ(commands_since(before), (std::vector<std::string>{"ad_click|nav", "exit"}));
}

TEST_F(AdsTest, TheFirstCloseOfThePanelShowsOneAdvertWhateverTheCount) {
  at_joke_one();
  swipe_left();  // due: shown, and the block runs
  ASSERT_EQ(interstitials(), 1);
  ads().fire_closed(AdKind::Interstitial);
  ads().fire_loaded(AdKind::Interstitial);
  swipe_up();
  advance(200);
  const size_t before = log_size();
  swipe_down();  // inside the 20 s block and off the count
  EXPECT_EQ(interstitials(), 2);
  EXPECT_EQ(app().admob_ad_type, "down");
  ads().fire_opened(AdKind::Interstitial);
  EXPECT_EQ(commands_since(before), std::vector<std::string>{"ad_opened|down"});
  ads().fire_closed(AdKind::Interstitial);
  ads().fire_loaded(AdKind::Interstitial);
  advance(1000);
  swipe_up();
  advance(200);
  swipe_down();
  EXPECT_EQ(interstitials(), 2);  // later closes never
}

TEST_F(AdsTest, APublishPressBeforeTheFirstCloseCancelsIt) {
  at_joke_one("1", "50", "50");
  swipe_up();
  advance(200);
  publish_gate();
  ads().fire_closed(AdKind::Rewarded);
  swipe_down();
  EXPECT_EQ(interstitials(), 0);
}

TEST_F(AdsTest, TheRewardedVideoGate) {
  at_joke_one();
  const size_t before = log_size();
  publish_gate();
  EXPECT_EQ(ads().shows(AdKind::Rewarded), 1);
  EXPECT_EQ(app().admob_ad_type, "send");
  EXPECT_EQ(app().flag_exit, 1);
  ads().fire_opened(AdKind::Rewarded);
  const size_t at_reward = log_size();
  ads().fire_reward();
  EXPECT_EQ(app().flag_adwatch, 1);
  // The reward starts the upload at once: its message and its first requests.
  EXPECT_EQ(text("info"), msg(editions::Msg::Sending));
  EXPECT_GT(log_size(), at_reward + 1);
  ads().fire_closed(AdKind::Rewarded);
  EXPECT_EQ(commands_since(before),
            (std::vector<std::string>{"ad_opened|send", "ad_reward|send", "ad_closed|send"}));
  EXPECT_NE(text("info"), msg(editions::Msg::JokeWillBePublishedOnceTheVideoFinishes));
  EXPECT_EQ(app().flag_adwatch, 0);  // the next joke needs a video again
  EXPECT_EQ(app().flag_exit, 0);
}

TEST_F(AdsTest, AVideoClosedBeforeItsRewardAsksToPressSendAgain) {
  at_joke_one();
  publish_gate();
  ads().fire_opened(AdKind::Rewarded);
  ads().fire_closed(AdKind::Rewarded);
  EXPECT_EQ(text("info"), msg(editions::Msg::JokeWillBePublishedOnceTheVideoFinishes));
  EXPECT_EQ(app().flag_adwatch, 0);
  // Pressing again retries: the press sets the count due and clears the block.
  ads().fire_loaded(AdKind::Rewarded);
  publish_gate();
  EXPECT_EQ(ads().shows(AdKind::Rewarded), 2);
}

TEST_F(AdsTest, FailuresAreReportedAndAFailedVideoFreesTheNextPublish) {
  at_joke_one();
  publish_gate();
  const size_t before = log_size();
  ads().fire_failed(AdKind::Rewarded, 3, "no fill|retry later");
  EXPECT_EQ(app().flag_exit, 0);
  EXPECT_EQ(app().flag_adwatch, 1);
  ads().fire_failed(AdKind::Interstitial, 0, "internal");
  EXPECT_EQ(commands_since(before),
            (std::vector<std::string>{"ad_failed|rew|3|no fill retry later", "ad_failed|int"}));
  EXPECT_EQ(app().flag_adwatch, 1);
}

TEST_F(AdsTest, EventsCarryTheCurrentReason) {
  at_joke_one();
  EXPECT_EQ(app().admob_ad_type, "none");
  const size_t before = log_size();
  ads().fire_opened(AdKind::Interstitial);  // no advert started yet
  ads().fire_loaded(AdKind::Interstitial);  // nothing sent for a load
  EXPECT_EQ(commands_since(before), std::vector<std::string>{"ad_opened|none"});
}

}  // namespace
}  // namespace jr::testing

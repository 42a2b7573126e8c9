// The SDK stand-ins: the Facebook login and share dialogs against a loopback Graph stand-in,
// and the advert overlay's load, show, countdown, reward, close and forced failure.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "loopback_server.h"
#include "platform/desktop/http_client.h"
#include "platform/desktop/secret_store.h"
#include "platform/desktop/store_backend.h"
#include "platform/input/pointer_rules.h"
#include "platform/standin/ad_standin.h"
#include "platform/standin/facebook_standin.h"
#include "sdl_fixture.h"
#include "tests/platform/recording_handler.h"

namespace jr::platform::desktop {
namespace {

// Keeps each named store as a map in memory, so a test can look straight into data. Both load and
// save reach stores with operator[], so naming an unknown store leaves an empty map behind. The
// tests therefore check that each store has no keys, not that data itself is empty.
class MemoryBackend : public StoreBackend {
 public:
  std::map<std::string, std::map<std::string, StoreValue>> data;
  std::map<std::string, StoreValue> load(const std::string& s) override { return data[s]; }
  bool save(const std::string& s,
            const std::map<std::string, std::optional<StoreValue>>& ch) override {
    // The change set is a patch: a key with a value is written, a key with nullopt is removed, and
    // keys it does not mention stay as they were.
    for (auto& [k, v] : ch) {
      if (v)
        data[s][k] = *v;
      else
        data[s].erase(k);
    }
    return true;
  }
};

// Joins one stage, one scheduler and one HTTP client to a loopback Graph server, with the dialog
// registered as an overlay in front of the app's handler. Time moves only when a test or pump
// advances the scheduler, so what must happen at once and what must happen later can be told
// apart.
class FacebookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::start_sdl();
    // Name and secret are recorded as one string with a slash between them, so a single comparison
    // checks both. They are recorded before fail_login is looked at, so a login answered with 500
    // is recorded too.
    server.http.Post("/graph/local/login", [this](const httplib::Request& req,
                                                  httplib::Response& res) {
      std::lock_guard<std::mutex> l(m);
      login_name = req.get_param_value("name") + "/" + req.get_param_value("secret");
      if (fail_login) {
        res.status = 500;
        return;
      }
      res.set_content(R"({"access_token":"tok123","user_id":"100001000000001","name":"Ana Pop"})",
                      "application/json");
    });
    // Records where the token travelled: the Authorization header goes into me_query, and
    // token_in_url tells whether it was also put in the query string.
    server.http.Get("/graph/me", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> l(m);
      me_query = req.get_param_value("fields") + "/" + req.get_header_value("Authorization");
      token_in_url = req.has_param("access_token");
      res.set_content(R"({"id":"100001000000001","name":"Ana Pop"})", "application/json");
    });
    // Both routes are registered before the server starts, so the handler table does not change
    // while requests are served. make_sdk takes its base address from the server and comes after
    // this.
    server.start();
    stage = Stage::from_layout_json(
        R"({"controls":[{"name":"button_play","kind":"picture","width":320,"height":480}]})");
    stores = std::make_unique<Stores>(backend);
    fb = make_sdk();
    rules = std::make_unique<PointerRules>(*stage, &app);
    rules->add_overlay(fb.get());
  }
  // Each call builds a fresh SDK over the same stage, scheduler and client, which is how the tests
  // play a new run of the program. Without an argument it gets no secret store, so a token can
  // last only as long as the object.
  std::unique_ptr<StandInFacebookSdk> make_sdk(SecretStore* secrets = nullptr) {
    return std::make_unique<StandInFacebookSdk>(*stage, scheduler, http, server.url("/graph/"),
                                                "Ana Pop", "s3cret-of-ana", secrets);
  }
  // A login through the dialog of `sdk`, answered by the Graph stand-in.
  FbLoginResult log_in_by_dialog(StandInFacebookSdk& sdk) {
    std::optional<FbLoginResult> result;
    sdk.login({"public_profile", "email"}, [&](const FbLoginResult& r) { result = r; });
    EXPECT_TRUE(sdk.open());
    // Calls the SDK directly instead of going through rules, because rules knows only fb as an
    // overlay and sdk is usually another object.
    sdk.on_tap("fb_dialog_continue");
    pump([&] { return result.has_value(); });
    // If pump gave up before an answer came, this returns a default-made result instead of reading
    // an empty optional.
    return result.value_or(FbLoginResult{});
  }
  // Drives network and scheduler in turn until done() holds, for at most 1000 rounds. It does not
  // report giving up, so callers must check their result afterwards. Each round also moves the
  // scheduler by 1, so a wait here can let other scheduled work fall due.
  void pump(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      http.perform();
      http.wait(5);
      scheduler.advance(1);
    }
  }

  test::LoopbackServer server;
  std::mutex m;
  std::string login_name, me_query;
  bool token_in_url = false;
  bool fail_login = false;
  // Members are destroyed in reverse order of declaration: rules goes before the app and fb it
  // points to, and fb before the client, scheduler and stage it was built from. Keep that order
  // when adding members.
  std::unique_ptr<Stage> stage;
  Scheduler scheduler;
  DesktopHttpClient http;
  MemoryBackend backend;
  std::unique_ptr<Stores> stores;
  std::unique_ptr<StandInFacebookSdk> fb;
  test::RecordingHandler app;
  std::unique_ptr<PointerRules> rules;
  // Taps through the pointer rules, so an open overlay can keep the tap from the app; false means
  // the named control did not get it.
  bool tap(const std::string& name) { return tap_control(*rules, *stage, name, 0); }
};

TEST_F(FacebookTest, ContinueGetsATokenFromTheGraphStandInForTheRun) {
  std::optional<FbLoginResult> result;
  fb->login({"public_profile", "email"}, [&](const FbLoginResult& r) { result = r; });
  ASSERT_TRUE(fb->open());
  EXPECT_TRUE(stage->has("fb_dialog_continue"));
  EXPECT_FALSE(tap("button_play"));  // the dialog covers the app
  EXPECT_TRUE(tap("fb_dialog_continue"));
  pump([&] { return result.has_value(); });
  ASSERT_TRUE(result);
  EXPECT_EQ(result->kind, FbLoginResult::Kind::Success);
  EXPECT_EQ(result->access_token, "tok123");
  EXPECT_EQ(result->user_id, "100001000000001");
  EXPECT_EQ(login_name, "Ana Pop/s3cret-of-ana");
  EXPECT_FALSE(fb->open());
  EXPECT_FALSE(stage->has("fb_dialog_continue"));
  EXPECT_EQ(app.joined(), "");

  std::optional<std::pair<bool, std::string>> me;
  fb->graph("/me", "name,email", [&](bool ok, const std::string& j) { me = {ok, j}; });
  pump([&] { return me.has_value(); });
  ASSERT_TRUE(me && me->first);
  EXPECT_EQ(me_query, "name,email/Bearer tok123");
  EXPECT_FALSE(token_in_url);
  EXPECT_EQ(fb->picture_url("42"), server.url("/graph/42/picture"));

  // A held token: login completes without a dialog, later.
  EXPECT_TRUE(fb->has_token());
  std::optional<FbLoginResult> again;
  fb->login({}, [&](const FbLoginResult& r) { again = r; });
  // The callback must not run inside login itself, even though the token is already there. It
  // comes through the scheduler, so the result appears only after the advance below.
  EXPECT_FALSE(again);
  EXPECT_FALSE(fb->open());
  scheduler.advance(1);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->kind, FbLoginResult::Kind::Success);

  bool out = false;
  fb->logout([&] { out = true; });
  scheduler.advance(1);
  EXPECT_TRUE(out);
  EXPECT_FALSE(fb->has_token());
  EXPECT_FALSE(make_sdk()->has_token());  // nothing of the token outlives the run
  for (const auto& [store, keys] : backend.data) EXPECT_TRUE(keys.empty()) << store;
}

// The device's secret store as the stand-in sees it: a map, and a switch that refuses to keep.
class FakeSecretStore : public SecretStore {
 public:
  std::map<std::string, std::string> kept;
  bool refuse = false;
  std::optional<std::string> load(const std::string& key) override {
    auto it = kept.find(key);
    return it == kept.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  bool save(const std::string& key, const std::string& secret) override {
    // A refused save returns before touching the map, so an older secret under the same key would
    // remain.
    if (refuse) return false;
    kept[key] = secret;
    return true;
  }
  void erase(const std::string& key) override { kept.erase(key); }
  bool lasting() const override { return true; }
};

TEST_F(FacebookTest, AKeptTokenLogsTheReturningUserInWithoutTheDialog) {
  FakeSecretStore secrets;
  {
    // The inner scope destroys the first SDK before the second is made, so only what went into
    // secrets can carry the session over.
    auto first = make_sdk(&secrets);
    EXPECT_FALSE(first->has_token());
    EXPECT_EQ(log_in_by_dialog(*first).kind, FbLoginResult::Kind::Success);
  }
  ASSERT_EQ(secrets.kept.size(), 1u);
  // Searches for the token and user id inside the kept text, so the test does not depend on how
  // the session is written.
  EXPECT_NE(secrets.kept.begin()->second.find("tok123"), std::string::npos);
  EXPECT_NE(secrets.kept.begin()->second.find("100001000000001"), std::string::npos);
  for (const auto& [store, keys] : backend.data) EXPECT_TRUE(keys.empty()) << store;

  // The next run: the kept session logs in with no dialog and no request.
  login_name.clear();
  auto second = make_sdk(&secrets);
  EXPECT_TRUE(second->has_token());
  std::optional<FbLoginResult> result;
  second->login({"public_profile", "email"}, [&](const FbLoginResult& r) { result = r; });
  EXPECT_FALSE(second->open());
  scheduler.advance(1);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->kind, FbLoginResult::Kind::Success);
  EXPECT_EQ(result->access_token, "tok123");
  EXPECT_EQ(result->user_id, "100001000000001");
  EXPECT_EQ(login_name, "");

  // A logout forgets it: the run after asks again.
  second->logout(nullptr);
  scheduler.advance(1);
  EXPECT_TRUE(secrets.kept.empty());
  auto third = make_sdk(&secrets);
  EXPECT_FALSE(third->has_token());
  third->login({}, [](const FbLoginResult&) {});
  EXPECT_TRUE(third->open());
}

TEST_F(FacebookTest, AKeptSecretThatIsNoSessionIsDroppedAndARefusedOneHoldsForTheRun) {
  // In turn: text that is not JSON, an object with no token, an empty user id, a user id that is a
  // number, and an array where an object is needed.
  const std::string bad[] = {"garbage", R"({"user_id":"1"})",
                             R"({"user_id":"","access_token":"x"})",
                             R"({"user_id":5,"access_token":"x"})", R"(["tok123"])"};
  for (const auto& kept : bad) {
    SCOPED_TRACE(kept);
    FakeSecretStore secrets;
    // The key includes the Graph address and must match the one the SDK looks up. With another key
    // has_token() would still be false, but the entry would stay and the emptiness check below
    // would fail.
    secrets.kept["facebook-token " + server.url("/graph/")] = kept;
    auto sdk = make_sdk(&secrets);
    EXPECT_FALSE(sdk->has_token());
    EXPECT_TRUE(secrets.kept.empty());
  }
  FakeSecretStore refusing;
  refusing.refuse = true;
  // The SDK holds the token itself when the store refuses it, so login still succeeds; a second
  // SDK on the same store finds nothing.
  auto sdk = make_sdk(&refusing);
  EXPECT_EQ(log_in_by_dialog(*sdk).kind, FbLoginResult::Kind::Success);
  EXPECT_TRUE(sdk->has_token());
  EXPECT_FALSE(make_sdk(&refusing)->has_token());
}

TEST(SecretStoreChoice, WithoutASecretServiceSecretsStayInMemory) {
  const char* was = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // The value is copied because changing the environment can invalidate the pointer from getenv.
  // Afterwards the pointer serves only to tell an unset variable from an empty one.
  const std::string saved = was ? was : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  auto none = open_secret_store("/tmp/jr-test-install");
  EXPECT_FALSE(none->lasting());
  EXPECT_TRUE(none->save("k", "v"));
  EXPECT_EQ(none->load("k"), "v");

  // A session bus of our own with no Secret Service on it: libsecret's error, then memory. Its
  // configuration names no service folders, so that no keyring installed on the machine is
  // started on demand.
  const std::string conf = std::filesystem::temp_directory_path() / "jr-test-bus.conf";
  if (FILE* f = std::fopen(conf.c_str(), "w")) {
    std::fputs(
        "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n",
        f);
    std::fclose(f);
  }
  // With --fork the command returns while the bus runs on in the background. Address and process
  // id both go to standard output, one line each, and are read in that order.
  const std::string start =
      "dbus-daemon --config-file=" + conf + " --fork --print-address=1 --print-pid=1 2>/dev/null";
  if (FILE* p = popen(start.c_str(), "r")) {
    char address[512] = {0}, pid[32] = {0};
    const bool started = std::fgets(address, sizeof address, p) && std::fgets(pid, sizeof pid, p);
    pclose(p);
    EXPECT_TRUE(started) << "dbus-daemon (tools/packages/secrets.txt) gave no bus";
    if (started) {
      // fgets keeps the newline, which would otherwise become part of the address. The process id
      // needs no such trimming, since atol stops at the first character that is not a digit.
      address[std::strcspn(address, "\n")] = 0;
      setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
      EXPECT_FALSE(open_secret_store("/tmp/jr-test-install")->lasting());
      // pclose waited only for the launching command, so the forked bus has to be ended by its
      // process id.
      kill(static_cast<pid_t>(std::atol(pid)), SIGTERM);
    }
  }
  // Puts the variable back as it was, unset or set, because later tests in this process share the
  // environment.
  if (was)
    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  else
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(FacebookTest, TheDialogStaysAboveControlsAddedWhileItIsOpen) {
  std::optional<FbLoginResult> result;
  fb->login({}, [&](const FbLoginResult& r) { result = r; });
  // The app builds its leaderboard rows while the dialog is up (an access reply came in).
  for (int i = 0; i < 6; ++i) {
    Control row;
    row.name = "row_" + std::to_string(i);
    row.kind = ControlKind::Picture;
    // Six rows of height 80 at y 0, 80 and so on to 400 fill the 480-high stage, so the dialog has
    // rows under it wherever it stands.
    row.y = i * 80;
    row.width = 320;
    row.height = 80;
    stage->add(row);
  }
  stage->raise_to_top("button_play");
  // The last index is the top of the stacking order. rfind with position 0 can match only at the
  // start, so a result of 0 means the name begins with the prefix.
  EXPECT_EQ(stage->at(stage->size() - 1).name.rfind("fb_dialog_", 0), 0u);
  EXPECT_FALSE(tap("row_3"));  // the dialog covers the rows
  EXPECT_TRUE(tap("fb_dialog_continue"));
  pump([&] { return result.has_value(); });
  ASSERT_TRUE(result);
  EXPECT_EQ(result->kind, FbLoginResult::Kind::Success);
  EXPECT_EQ(app.joined(), "");
}

TEST_F(FacebookTest, CancelAndServerFailure) {
  std::optional<FbLoginResult> result;
  fb->login({}, [&](const FbLoginResult& r) { result = r; });
  tap("fb_dialog_cancel");
  // Cancelling needs no server, so the answer is there as soon as the tap returns, without pump.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->kind, FbLoginResult::Kind::Cancelled);
  EXPECT_FALSE(fb->has_token());

  fail_login = true;
  // Without the reset, pump would see the earlier Cancelled result and stop before the request was
  // made.
  result.reset();
  fb->login({}, [&](const FbLoginResult& r) { result = r; });
  tap("fb_dialog_continue");
  pump([&] { return result.has_value(); });
  ASSERT_TRUE(result);
  EXPECT_EQ(result->kind, FbLoginResult::Kind::Error);
  EXPECT_FALSE(fb->has_token());
  EXPECT_FALSE(fb->open());
}

TEST_F(FacebookTest, ShareDialogPostsOrCancels) {
  // Both buttons end the dialog and call back within the tap; only the post button reports true.
  for (const char* button : {"fb_share_post", "fb_share_cancel"}) {
    std::optional<bool> shared;
    fb->share_link("http://127.0.0.1/en/?id=5", "#jokes", [&](bool s) { shared = s; });
    ASSERT_TRUE(stage->has("fb_share_link"));
    EXPECT_NE(stage->get("fb_share_link").text.find("id=5"), std::string::npos);
    tap(button);
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared, std::string(button) == "fb_share_post");
    EXPECT_FALSE(fb->open());
  }
}

// Writes each callback as a short text in order of arrival, so one string comparison checks which
// events came, their order, their kind and that there were no extra ones.
class RecordingAds : public AdListener {
 public:
  std::vector<std::string> log;
  static const char* k(AdKind kind) {
    return kind == AdKind::Rewarded ? "rewarded" : "interstitial";
  }
  void on_ad_loaded(AdKind kind) override { log.push_back(std::string("loaded ") + k(kind)); }
  void on_ad_opened(AdKind kind) override { log.push_back(std::string("opened ") + k(kind)); }
  void on_ad_closed(AdKind kind) override { log.push_back(std::string("closed ") + k(kind)); }
  void on_ad_left_app(AdKind kind) override { log.push_back(std::string("left ") + k(kind)); }
  void on_ad_failed(AdKind kind, int code, const std::string&) override {
    log.push_back(std::string("failed ") + k(kind) + " " + std::to_string(code));
  }
  void on_reward(const std::string& type, double amount) override {
    log.push_back("reward " + type + " " + std::to_string(static_cast<int>(amount)));
  }
  std::string joined() const {
    std::string out;
    for (const auto& l : log) out += (out.empty() ? "" : "; ") + l;
    return out;
  }
};

TEST(StandInAdSdk, RewardedVideoCountsDownRewardsAndClosesItself) {
  auto stage = Stage::from_layout_json(R"({"controls":[]})");
  Scheduler scheduler;
  StandInAdSdk ads(*stage, scheduler);
  RecordingAds events;
  ads.init("ca-app-local~kz-android", &events);
  ads.set_units("local/int", "local/rew");
  EXPECT_FALSE(ads.show(AdKind::Rewarded));  // nothing loaded
  ads.load(AdKind::Rewarded);
  EXPECT_FALSE(ads.loaded(AdKind::Rewarded));
  scheduler.advance(ads.settings().load_delay_ms);
  EXPECT_TRUE(ads.loaded(AdKind::Rewarded));
  ASSERT_TRUE(ads.show(AdKind::Rewarded));
  EXPECT_TRUE(ads.open());
  EXPECT_EQ(stage->get("ad_countdown").text, "Reward in 5 s");
  scheduler.advance(1000);
  EXPECT_EQ(stage->get("ad_countdown").text, "Reward in 4 s");
  EXPECT_EQ(events.joined(), "loaded rewarded; opened rewarded");
  // Visiting the advert one second in is logged as leaving the app but does not stop the
  // countdown: the remaining 4000 ms still bring the reward at 5 s.
  ads.on_tap("ad_visit");
  scheduler.advance(4000);
  // The reward ends the video: its close follows, and nothing of it stays over what the
  // reward started.
  EXPECT_EQ(events.joined(),
            "loaded rewarded; opened rewarded; left rewarded; reward coins 1; closed rewarded");
  EXPECT_FALSE(ads.open());
  for (const char* n : {"ad_cover", "ad_panel", "ad_countdown", "ad_close", "ad_visit"})
    EXPECT_FALSE(stage->has(n)) << n;
  scheduler.advance(10000);
  EXPECT_EQ(events.log.size(), 5u);          // one close only
  EXPECT_FALSE(ads.show(AdKind::Rewarded));  // shown once per load
}

TEST(StandInAdSdk, InterstitialCanBeClosedOnceItsCountdownHasRun) {
  auto stage = Stage::from_layout_json(R"({"controls":[]})");
  Scheduler scheduler;
  StandInAdSdk ads(*stage, scheduler);
  RecordingAds events;
  ads.init("id", &events);
  ads.load(AdKind::Interstitial);
  scheduler.advance(1000);
  ASSERT_TRUE(ads.show(AdKind::Interstitial));
  // The close button exists from the start but stays hidden until the countdown has run, so the
  // test looks at its visibility and not at whether it is there.
  EXPECT_FALSE(stage->get("ad_close").visible);
  scheduler.advance(1000.0 * ads.settings().interstitial_seconds);
  EXPECT_TRUE(stage->get("ad_close").visible);
  ads.on_tap("ad_close");
  scheduler.advance(1);
  EXPECT_EQ(events.joined(),
            "loaded interstitial; opened interstitial; closed interstitial");  // no reward
}

TEST(StandInAdSdk, TheAdvertStaysAboveControlsAddedWhileItShows) {
  auto stage = Stage::from_layout_json(R"({"controls":[]})");
  Scheduler scheduler;
  StandInAdSdk ads(*stage, scheduler);
  RecordingAds events;
  test::RecordingHandler app;
  PointerRules rules(*stage, &app);
  rules.add_overlay(&ads);
  ads.init("id", &events);
  ads.load(AdKind::Interstitial);
  scheduler.advance(1000);
  ASSERT_TRUE(ads.show(AdKind::Interstitial));
  Control row;
  // The row covers the whole 320 x 480 stage and is added after the advert, so it would take the
  // taps if the advert did not stay on top.
  row.name = "row";
  row.width = 320;
  row.height = 480;
  stage->add(row);  // the app goes on building its screen under the advert
  scheduler.advance(1000.0 * ads.settings().interstitial_seconds);
  EXPECT_FALSE(tap_control(rules, *stage, "row", 0));
  EXPECT_TRUE(tap_control(rules, *stage, "ad_close", 0));
  scheduler.advance(1);
  EXPECT_EQ(events.joined(), "loaded interstitial; opened interstitial; closed interstitial");
  // Checked before the last tap, which is meant to reach the app.
  EXPECT_EQ(app.joined(), "");
  EXPECT_TRUE(tap_control(rules, *stage, "row", 0));  // the advert is gone
}

TEST(StandInAdSdk, ClosingEarlyGivesNoRewardAndTheNextLoadCanBeMadeToFail) {
  auto stage = Stage::from_layout_json(R"({"controls":[]})");
  Scheduler scheduler;
  StandInAdSdk ads(*stage, scheduler);
  RecordingAds events;
  ads.init("id", &events);
  ads.load(AdKind::Rewarded);
  scheduler.advance(1000);
  ads.show(AdKind::Rewarded);
  scheduler.advance(2000);
  ads.on_tap("ad_close");
  // Runs well past the 5 s at which the reward was due, so a countdown still alive after the early
  // close would show up as an extra event.
  scheduler.advance(10000);
  EXPECT_EQ(events.joined(), "loaded rewarded; opened rewarded; closed rewarded");

  events.log.clear();
  ads.fail_next_load(3);
  // Both loads are asked for before time moves, so the forced failure must be used up by the first
  // while the second still loads; the code 3 reaches the listener unchanged.
  ads.load(AdKind::Interstitial);
  ads.load(AdKind::Interstitial);  // only the next one fails
  scheduler.advance(1000);
  EXPECT_EQ(events.joined(), "failed interstitial 3; loaded interstitial");
}

}  // namespace
}  // namespace jr::platform::desktop

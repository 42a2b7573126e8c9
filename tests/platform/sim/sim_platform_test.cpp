// The simulated phone: one clock drives timers, frames, tweens, sound and mixer in order; the
// scripted devices deliver their outcomes later, never inside the call that asked.
#include "platform/sim/sim_platform.h"

#include <gtest/gtest.h>

namespace jr::sim {
namespace {

using namespace jr::platform;

// Drives the simulated platform by moving its clock and checks what timers, sound and the scripted
// devices did. The usual pattern is to script an outcome, make the call as the app would, see that
// nothing has arrived yet, then advance the clock or fire the answer by hand. Callbacks append to
// local logs, which the tests compare as a whole or by their last entry. This layout of a single
// panel keeps the stage small; the last test loads the default one instead.
constexpr const char* kLayout =
    R"({"controls":[{"name":"panel","kind":"shape","width":320,"height":100,"y":480}]})";

SimOptions small() {
  SimOptions o;
  o.layout_json = kLayout;
  return o;
}

// A fade timer, a tween and a generated sound started by a timer, logged with the clock.
std::vector<std::string> run(const std::vector<double>& steps, int64_t* frames_out) {
  // A fresh platform for each run, so two runs differ only in how the time is cut up.
  SimPlatform sim(small());
  std::vector<std::string> log;
  // Each entry starts with the simulated time in the six decimals of std::to_string, as in
  // "850.000000 fade done", so comparing two logs also compares when each callback ran.
  auto add = [&](const std::string& w) { log.push_back(std::to_string(sim.now()) + " " + w); };
  Scheduler& s = sim.scheduler();
  // 17 ticks of 50 ms end at 850 ms, exactly the time the test plays, so the last tick falls on
  // the very end of the run.
  TimerId fade = s.create_timer(
      50, 17, [&] { add("fade"); }, [&] { add("fade done"); });
  s.start(fade);
  // The tween lasts 0.5 s and is over well before 850 ms, which is why the panel can be expected
  // at exactly 380 below.
  sim.tweens().start("panel", Property::Y, 480, 380, 0.5, Ease::StrongOut,
                     [&] { add("panel up"); });
  int blocks = 0;
  s.after(100, [&] {
    add("voice");
    sim.mixer().play_generated(
        [&](std::vector<float>& b) {
          add("block");
          // 4410 stereo frames are 100 ms at 44.1 kHz. The fourth call leaves b as it is, and that
          // ends the sound.
          if (++blocks <= 3) b.assign(4410 * 2, 0.1f);  // 100 ms each
        },
        {}, [&] { add("voice end"); });
  });
  for (double d : steps) sim.advance(d);
  *frames_out = sim.audio().frames_out();
  EXPECT_EQ(sim.stage().get("panel").y, 380);
  return log;
}

TEST(SimPlatform, AdvanceRunsEverythingDueInOrderHoweverItIsSplit) {
  int64_t frames = 0;
  const auto whole = run({850}, &frames);
  // 860 ms at 44.1 frames per ms are 37926 frames; multiplying by 441 before dividing by 10 keeps
  // the sum exact in integers.
  EXPECT_EQ(frames, 860 * 441 / 10);  // rendered one 10 ms step ahead of the clock
  auto has = [&](const std::string& line) {
    return std::find(whole.begin(), whole.end(), line) != whole.end();
  };
  EXPECT_TRUE(has("850.000000 fade done"));
  EXPECT_TRUE(has("100.000000 voice"));
  // Three 100 ms blocks from 100 ms on: the voice is heard out at 400 ms.
  EXPECT_TRUE(has("400.000000 voice end"));

  // Each list adds up to 850 ms but cuts it differently, with empty steps, fractions and single
  // milliseconds among them. The round brackets matter: (17, 50) is 17 steps of 50, while {17, 50}
  // would be two steps.
  const std::vector<std::vector<double>> splits = {
      std::vector<double>(17, 50), {0, 1, 849}, {333.25, 0, 516.75}, std::vector<double>(850, 1)};
  for (const auto& split : splits) {
    int64_t f = 0;
    EXPECT_EQ(run(split, &f), whole);
    EXPECT_EQ(f, frames);
  }
}

TEST(SimPlatform, PlatformHandsOutTheSameObjects) {
  SimPlatform sim(small());
  Platform& p = sim.platform();
  EXPECT_EQ(&p.stage, &sim.stage());
  EXPECT_EQ(&p.http, &sim.http());
  EXPECT_EQ(&p.mixer, &sim.mixer());
  EXPECT_EQ(&p.config, &sim.config());
  EXPECT_EQ(p.config.editions.size(), 8u);  // from assets/config.json
  // Set after the Platform was handed out: p sees IOS only because it refers to the same
  // configuration and holds no copy.
  sim.config().platform = "IOS";
  EXPECT_EQ(p.config.platform, "IOS");
}

TEST(SimPlatform, StreamFailsOnTheNextTurnAndToneIsHeard) {
  SimPlatform sim(small());
  std::vector<std::string> errors;
  // The outcome is scripted before open, which returns a source even when the stream is going to
  // fail.
  sim.streams().fail_with("no route");
  auto src = sim.streams().open("http://radio/live.mp3",
                                [&](const std::string& e) { errors.push_back(e); });
  EXPECT_TRUE(errors.empty());  // never inside open
  float buf[8];
  EXPECT_EQ(src->read(buf, 4), 0);  // a failed stream reads as ended
  // Advancing by 0 moves no time, yet it delivers what was put off to the next turn.
  sim.advance(0);
  EXPECT_EQ(errors, std::vector<std::string>{"no route"});

  sim.streams().succeed_tone(440, 0.5);
  // 0.1 s are 4410 frames of two samples, so recent() holds that much although 200 ms are played
  // below.
  sim.audio().keep_seconds(0.1);
  ChannelId ch = sim.mixer().play_source(
      sim.streams().open("http://radio/2.mp3", [&](const std::string& e) { errors.push_back(e); }),
      {1, 1});
  sim.advance(200);
  EXPECT_NEAR(sim.audio().peak(1), 0.5, 0.01);
  EXPECT_EQ(sim.audio().peak(0), 0);  // panned fully right
  EXPECT_EQ(sim.audio().recent().size(), 4410u * 2);
  // Started after the output had rendered up to 10 ms: heard from the next step on.
  EXPECT_NEAR(sim.mixer().position_ms(ch), 190, 1e-9);
  // This hits a stream that is already playing: after the advance its error handler has run and
  // the mixer no longer plays the channel.
  sim.streams().drop_all("dropped");
  sim.advance(20);
  EXPECT_EQ(errors.back(), "dropped");
  EXPECT_FALSE(sim.mixer().playing(ch));
  EXPECT_EQ(sim.streams().opened().size(), 2u);
}

TEST(SimPlatform, MicrophonePermissionAndBlocks) {
  SimPlatform sim(small());
  SimMicrophone& mic = sim.mic();
  std::vector<bool> answers;
  mic.request_permission([&](bool g) { answers.push_back(g); });
  EXPECT_TRUE(answers.empty());
  sim.advance(0);
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(mic.permission(), MicPermission::Granted);

  // With Ask the request hangs, so even 1000 ms bring no answer. answer_permission then runs the
  // callback within the call, with no advance needed.
  mic.set_answer(SimMicrophone::Answer::Ask);
  mic.request_permission([&](bool g) { answers.push_back(g); });
  sim.advance(1000);
  EXPECT_EQ(answers.size(), 1u);
  mic.answer_permission(false);
  EXPECT_EQ(answers.back(), false);
  EXPECT_EQ(mic.permission(), MicPermission::Denied);

  int samples = 0;
  // Feeding tells whether the block was taken: false here, true once start has given the
  // microphone a callback.
  EXPECT_FALSE(mic.feed_silence(100));  // not capturing
  mic.start([&](const float*, int n) { samples += n; });
  std::vector<float> block(2048, 0.3f);
  // The second argument is what activity_level reports afterwards.
  EXPECT_TRUE(mic.feed(block, 42));
  EXPECT_EQ(samples, 2048);
  EXPECT_EQ(mic.activity_level(), 42);
  mic.stop();
  EXPECT_FALSE(mic.capturing());
}

TEST(SimPlatform, FacebookOutcomesAreScriptedOrAnswered) {
  SimPlatform sim(small());
  SimFacebookSdk& fb = sim.facebook();
  std::vector<FbLoginResult::Kind> results;
  fb.init("100000000000101");
  // A login scripted beforehand is delivered on the next turn. The second login below has no
  // script, so it waits for answer_login.
  fb.next_login(SimFacebookSdk::success("77", "tok"));
  fb.login({"public_profile", "email"}, [&](const FbLoginResult& r) { results.push_back(r.kind); });
  EXPECT_TRUE(results.empty());
  sim.advance(0);
  EXPECT_EQ(results, std::vector<FbLoginResult::Kind>{FbLoginResult::Kind::Success});
  EXPECT_TRUE(fb.has_token());
  EXPECT_EQ(fb.user_id(), "77");
  EXPECT_EQ(fb.picture_url("77"), sim.config().graph_base + "77/picture");

  std::string json;
  fb.graph("/me", "name,first_name",
           [&](bool ok, const std::string& j) { json = ok ? j : "error"; });
  EXPECT_EQ(fb.waiting_graphs(), 1u);
  // The callback runs inside answer_graph, so json can be checked without moving the clock.
  fb.answer_graph(true, R"({"name":"Ana"})");
  EXPECT_EQ(json, R"({"name":"Ana"})");

  fb.logout({});
  EXPECT_FALSE(fb.has_token());
  fb.login({"public_profile"}, [&](const FbLoginResult& r) { results.push_back(r.kind); });
  EXPECT_EQ(fb.waiting_logins(), 1u);
  fb.answer_login(SimFacebookSdk::cancelled());
  EXPECT_EQ(results.back(), FbLoginResult::Kind::Cancelled);
  // The only waiting login has been answered, so one more answer throws instead of being ignored.
  EXPECT_THROW(fb.answer_login(SimFacebookSdk::cancelled()), std::logic_error);
  // The log holds the app's calls in order, with lists joined by commas. Scripting and answering,
  // which are the test's own doing, leave no entry.
  EXPECT_EQ(fb.calls(), (std::vector<std::string>{
                            "init 100000000000101", "login public_profile,email",
                            "graph /me name,first_name", "logout", "login public_profile"}));
}

// Turns ad events into text for a single comparison. Only the loaded event tells the kind, r for
// rewarded and i otherwise; the failure message and the reward amount are dropped.
struct AdLog : AdListener {
  std::vector<std::string> events;
  void on_ad_loaded(AdKind k) override {
    events.push_back(std::string("loaded ") + (k == AdKind::Rewarded ? "r" : "i"));
  }
  void on_ad_opened(AdKind) override { events.push_back("opened"); }
  void on_ad_closed(AdKind) override { events.push_back("closed"); }
  void on_ad_left_app(AdKind) override { events.push_back("left"); }
  void on_ad_failed(AdKind, int code, const std::string&) override {
    events.push_back("failed " + std::to_string(code));
  }
  void on_reward(const std::string& type, double amount) override {
    events.push_back("reward " + type);
  }
};

TEST(SimPlatform, AdsRecordCallsAndFireEvents) {
  SimPlatform sim(small());
  SimAdSdk& ads = sim.ads();
  AdLog listener;
  // The listener is handed over as a plain pointer, so it must be alive at each fire call below.
  ads.init("ca-app", &listener);
  ads.set_units("int-unit", "rew-unit");
  ads.load(AdKind::Rewarded);
  EXPECT_FALSE(ads.show(AdKind::Rewarded));  // not loaded yet
  ads.fire_loaded(AdKind::Rewarded);
  EXPECT_TRUE(ads.loaded(AdKind::Rewarded));
  // A successful show uses up the loaded ad, so loaded turns false before any event is fired.
  EXPECT_TRUE(ads.show(AdKind::Rewarded));
  EXPECT_FALSE(ads.loaded(AdKind::Rewarded));
  ads.fire_opened(AdKind::Rewarded);
  ads.fire_reward();
  ads.fire_closed(AdKind::Rewarded);
  ads.fire_failed(AdKind::Interstitial, 2);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"loaded r", "opened", "reward reward",
                                                       "closed", "failed 2"}));
  EXPECT_EQ(ads.loads(AdKind::Rewarded), 1);
  // The refused show before loading is not counted, so two calls give 1.
  EXPECT_EQ(ads.shows(AdKind::Rewarded), 1);
  EXPECT_EQ(ads.rewarded_unit(), "rew-unit");
}

TEST(SimPlatform, DeviceAndStoresRecordWhatTheAppDid) {
  SimPlatform sim(small());
  sim.device().set_locale("ro_RO");
  EXPECT_EQ(sim.platform().device.locale(), "ro_RO");
  sim.platform().device.set_keep_awake(true);
  EXPECT_TRUE(sim.platform().device.open_url("https://www.example.test/page"));
  sim.device().set_can_open_urls(false);
  EXPECT_FALSE(sim.platform().device.open_url("app://x"));
  EXPECT_TRUE(sim.device().keep_awake());
  // The refused address is recorded as well, so both attempts count.
  EXPECT_EQ(sim.device().opened_urls().size(), 2u);

  Store& main = sim.stores().open("main_stored_data");
  main.set("country", std::string("FR"));
  main.save();
  // Read from the backend rather than from the Store, which shows that save passed the value on.
  EXPECT_EQ(sim.store_backend().saved_value("main_stored_data", "country"),
            StoreValue(std::string("FR")));
}

}  // namespace
}  // namespace jr::sim

namespace jr::sim {
namespace {

// Without options the platform loads the default layout, so a fault in that file shows here and
// not in the tests that use kLayout.
TEST(SimPlatform, BuildsFromTheShippedLayoutAndConfiguration) {
  SimPlatform sim;
  EXPECT_EQ(sim.stage().width(), 320);
  EXPECT_EQ(sim.stage().height(), 480);
  EXPECT_GT(sim.stage().size(), 32u);
  EXPECT_EQ(sim.platform().assets_dir, JR_SOURCE_DIR "/assets");
}

}  // namespace
}  // namespace jr::sim

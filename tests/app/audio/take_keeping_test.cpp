// The kept take on the simulator: a recording cut by a kill comes back at the next start with
// all but its torn last block, and an unsent take keeps its title across restarts until it is
// published.
#include "app/audio/activity.h"
#include "editions/catalogue.h"
#include "tests/app/publish/publish_fixture.h"

namespace jr::testing {
namespace {

constexpr int kBlock = 44100;  // one second a block

class TakeKeepingTest : public PublishTest {
 protected:
  // Records `blocks` one-second blocks through the microphone; `stop` ends the take.
  void record_blocks(int blocks, bool stop = true) {
    sim().mic().set_permission(platform::MicPermission::Granted);
    open_panel();
    press("button_record");
    lift("button_record_click");
    ASSERT_TRUE(app().nowRecording);
    for (int b = 0; b < blocks; ++b) {
      std::vector<float> samples(kBlock);
      for (int i = 0; i < kBlock; ++i) samples[static_cast<size_t>(i)] = 0.001f * float(b + 1);
      sim().mic().feed(samples, 40);
      advance(1000);
    }
    if (stop) {
      press("button_record");
      lift("button_record_click");
    }
  }
  // A new run of the app on the same device: the controller goes, a new one starts.
  void restart() {
    app_.reset();
    auto old = std::move(sim_);
    sim_ = std::make_unique<sim::SimPlatform>();
    sim().carry_over_disk(*old);
    make_app("MULTI");
    invoke();
    advance(100);
    reply(access_reply(jokes(3)));
  }
  std::string kept_text(long m, long s) { return *editions::take_kept("EN", m, s); }
};

TEST_F(TakeKeepingTest, AKilledRecordingComesBackWithAllButTheTornLastBlock) {
  launch();
  record_blocks(4, /*stop=*/false);
  // The kill lands in the middle of writing the last block.
  auto& disk = sim().takes().bytes();
  disk.resize(disk.size() - 1000);

  restart();
  EXPECT_EQ(app().recordedBytes.size(), 3 * kBlock);
  EXPECT_FLOAT_EQ(app().recordedBytes.samples()[2 * kBlock], 0.003f);
  EXPECT_EQ(app().banc_recorded, 1);
  audio::ActivityMeasure as_recorded;  // the three surviving blocks, as the recording saw them
  for (int b = 0; b < 3; ++b) as_recorded.add_level(40);
  EXPECT_EQ(app().activity_avg, as_recorded.activity_avg);
  EXPECT_EQ(text("info"), kept_text(0, 3));
  EXPECT_TRUE(visible("button_play_live"));
}

TEST_F(TakeKeepingTest, AnUnsentTakeAndItsTitleStayAcrossRestartsUntilPublished) {
  launch();
  record_blocks(3);
  set_title("My joke");
  app().flag_adwatch = 1;
  press_send();  // the anonymous confirmation
  press_send();
  probe_through(100, 600, 500);
  ASSERT_NE(upload(), nullptr);
  answer(upload(), "trimite_failed|Not now");

  restart();
  EXPECT_EQ(app().recordedBytes.size(), 3 * kBlock);
  EXPECT_EQ(text("text_input_title"), "My joke");
  EXPECT_EQ(text("info"), kept_text(0, 3));

  restart();  // still there the run after
  EXPECT_EQ(text("text_input_title"), "My joke");

  // Published: nothing is kept any more.
  app().flag_adwatch = 1;
  press_send();
  press_send();
  probe_through(100, 600, 500);
  answer(upload(), joke_list_reply("trimite", "78", jokes(4)));
  EXPECT_FALSE(sim().takes().load().has_value());
  restart();
  EXPECT_TRUE(app().recordedBytes.empty());
  EXPECT_NE(text("info"), kept_text(0, 3));
}

TEST_F(TakeKeepingTest, ANewRecordingReplacesTheKeptTakeAndAQuietOneIsNotOffered) {
  launch();
  record_blocks(2);
  record_blocks(1);
  EXPECT_EQ(sim().takes().load()->samples.size(), size_t{kBlock});

  // A take too quiet to publish is dropped rather than offered.
  sim().takes().begin();
  const std::vector<float> hush(kBlock, 0.0f);
  sim().takes().append(hush.data(), kBlock, 1);
  restart();
  EXPECT_TRUE(app().recordedBytes.empty());
  EXPECT_FALSE(sim().takes().load().has_value());
}

}  // namespace
}  // namespace jr::testing

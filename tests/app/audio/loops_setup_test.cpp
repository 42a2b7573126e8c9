// The four background loops, each through every path that names one: the shipped file it is
// decoded from, a joke's loop column at play, the preview's loop button and the upload's
// command. Each loop gets a level of its own, so a loop played as another is heard.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/audio/loops.h"
#include "playback_fixture.h"

namespace jr::testing {
namespace {

class LoopsTest : public PlaybackTest {
 protected:
  // Loop n holds the level 0.1 x n in both channels for 30 s.
  void use_distinct_loops() {
    auto& a = app();
    std::shared_ptr<const platform::DecodedSound>* slots[] = {&a.backgr1, &a.backgr2, &a.backgr3,
                                                              &a.backgr4};
    for (size_t k = 0; k < 4; ++k) {
      *slots[k] = std::make_shared<platform::DecodedSound>(
          std::vector<float>(30 * 44100 * 2, level(static_cast<int>(k) + 1)), 0);
    }
    a.sound_backgr = a.sound_backgr_live = a.backgr1;
  }
  static float level(int loop) { return 0.1f * static_cast<float>(loop); }
  // The loop slot the controller holds for loop n.
  std::shared_ptr<const platform::DecodedSound> slot(int n) {
    const std::shared_ptr<const platform::DecodedSound> loops[] = {app().backgr1, app().backgr2,
                                                                   app().backgr3, app().backgr4};
    return loops[n - 1];
  }
  // The output heard from 20 to 42 ms after `from_ms`: the loop alone, before the fade's first
  // step.
  std::vector<float> heard_after(double from_ms) {
    advance(100);
    const std::vector<float> out = output_from(frame_at(from_ms + 20));
    return std::vector<float>(out.begin(), out.begin() + 2 * 1000);
  }
  static bool all_at(const std::vector<float>& out, float value) {
    return !out.empty() && std::all_of(out.begin(), out.end(),
                                       [value](float s) { return std::fabs(s - value) < 1e-4f; });
  }
};

constexpr std::array<int, 4> kLoops = {1, 2, 3, 4};

TEST_F(LoopsTest, EachShippedFileIsDecodedIntoItsOwnSlot) {
  make_app();
  for (int n : kLoops) {
    SCOPED_TRACE("loop " + std::to_string(n));
    const auto file = platform::load_loop(n, app().P.assets_dir);
    ASSERT_TRUE(file.sound) << file.error;
    ASSERT_TRUE(slot(n));
    EXPECT_TRUE(std::ranges::equal(all_frames(*slot(n)), file.sound->samples()));
    for (int other : kLoops) {
      if (other == n) continue;
      EXPECT_FALSE(std::ranges::equal(all_frames(*slot(n)), all_frames(*slot(other)))) << other;
    }
  }
}

TEST_F(LoopsTest, AJokePlaysTheLoopItsColumnNames) {
  for (int n : kLoops) {
    SCOPED_TRACE("backgr_" + std::to_string(n));
    TearDown();
    SetUp();
    auto list = jokes(3);
    list[0].background = "backgr_" + std::to_string(n);
    open_joke("EN", list, 1);
    use_distinct_loops();
    app().updateBanc();  // the shown joke takes its loop from the new slots
    EXPECT_EQ(app().sound_backgr, slot(n));
    sim().audio().keep_seconds(1);
    tap_play();
    const double t0 = sim().now();
    deliver(joke_mp3(3));
    EXPECT_TRUE(all_at(heard_after(t0), level(n)));  // the fade starts at full volume
  }
}

TEST_F(LoopsTest, ThePreviewPlaysTheLoopOfItsButtonAndTheUploadNamesIt) {
  for (int n : kLoops) {
    SCOPED_TRACE("button_nota_" + std::to_string(n));
    TearDown();
    SetUp();
    open_first_joke();
    use_distinct_loops();
    record_take({20, 20});
    // A tap where the note is seen: on the chosen one its marker lies over it.
    const auto& note = ctl("button_nota_" + std::to_string(n));
    tap_at(note.x + note.width / 2, note.y + note.height / 2);
    EXPECT_EQ(app().sound_backgr_live, slot(n));
    EXPECT_NE(app().trimite_command().find("[object backgr_" + std::to_string(n) + "]"),
              std::string::npos);
    sim().audio().keep_seconds(1);
    const double t0 = sim().now();
    tap_play_live();
    EXPECT_TRUE(all_at(heard_after(t0), level(n)));
  }
}

}  // namespace
}  // namespace jr::testing

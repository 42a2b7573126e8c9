// The desktop microphone: the activity measure, and a WAV fed as the voice arriving whole and
// in order in the blocks of a take.
#include "platform/desktop/microphone.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "sdl_fixture.h"
#include "wav_file.h"

namespace jr::platform::desktop {
namespace {

// Checks the microphone in three parts: the loudness figure for one block, the path from a WAV
// file to the take, and the permission answer. Nothing reaches a callback by itself here: the
// tests call service() repeatedly, and each call may hand over blocks or a pending answer.
// Expected samples come from a generated voice, so the take can be compared with its source one by
// one.
TEST(ActivityOfBlock, PeakAfterGainInPercent) {
  struct Case {
    std::vector<float> s;
    double gain;
    double level;
  };
  // The levels fit peak * 100 * gain / 50, held at 100 and rounded down: a peak of 0.25 at gain
  // 100 gives 50, and 0.9 would give 180 but stays at 100.
  const Case cases[] = {
      {{0, 0, 0}, 50, 0},
      {{0.1f, -0.25f, 0.2f}, 50, 25},   // unity gain: the peak, negative samples too
      {{0.1f, -0.25f, 0.2f}, 100, 50},  // gain 100 doubles
      {{0.1f, -0.25f, 0.2f}, 0, 0},     // gain 0 mutes
      {{0.9f}, 100, 100},               // held at full scale
      {{0.031f}, 50, 3},                // rounded down
  };
  for (const auto& c : cases)
    EXPECT_EQ(activity_of_block(c.s.data(), static_cast<int>(c.s.size()), c.gain), c.level);
}

// A sine with a small seven-step sawtooth on top. Neighbouring samples differ, so a lost, repeated
// or swapped block shows up. The peak stays below 12600, well within 16 bits.
std::vector<int16_t> voice(int n) {
  std::vector<int16_t> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    v[static_cast<size_t>(i)] = static_cast<int16_t>(12000 * std::sin(i * 0.05) + (i % 7) * 100);
  return v;
}

TEST(DesktopMicrophone, AFedWavArrivesWholeInTheTake) {
  test::start_sdl();
  auto path = (std::filesystem::temp_directory_path() /
               ("jr_mic_test_" + std::to_string(::getpid()) + ".wav"))
                  .string();
  const int n = 11025;  // a quarter of a second
  auto samples = voice(n);
  test::write_wav(path, samples, 44100, 1);

  DesktopMicrophone mic;
  mic.use_device(false);
  std::string err;
  ASSERT_TRUE(mic.feed_wav(path, &err)) << err;
  std::vector<float> take;
  std::vector<double> levels;
  mic.set_gain(50);
  mic.start([&](const float* s, int count) {
    take.insert(take.end(), s, s + count);
    levels.push_back(mic.activity_level());
  });
  // No block has been delivered before the first service(), and -1 tells that apart from silence,
  // which is 0.
  EXPECT_EQ(mic.activity_level(), -1);
  // The turn limit makes a stalled microphone fail the size check below instead of hanging the
  // test.
  for (int i = 0; i < 400 && take.size() < static_cast<size_t>(n); ++i) {
    mic.service();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  mic.stop();
  // The take may run past the WAV, since it grows by whole blocks. Being an assertion, this also
  // keeps the loop below inside the vector.
  ASSERT_GE(take.size(), static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    ASSERT_NEAR(take[static_cast<size_t>(i)], samples[static_cast<size_t>(i)] / 32768.0, 1e-4) << i;
  EXPECT_EQ(take.size() % DesktopMicrophone::kBlockFrames, 0u);
  EXPECT_GT(levels.front(), 30);  // the voice is loud: about 12000 / 32768
  size_t before = take.size();
  mic.service();
  EXPECT_EQ(take.size(), before);  // nothing after stop
}

TEST(DesktopMicrophone, WavOfAnotherRateAndChannelCountIsConverted) {
  test::start_sdl();
  auto path = (std::filesystem::temp_directory_path() /
               ("jr_mic_test_22k_" + std::to_string(::getpid()) + ".wav"))
                  .string();
  std::vector<int16_t> stereo;
  for (int16_t s : voice(2205)) {
    stereo.push_back(s);
    stereo.push_back(s);
  }
  test::write_wav(path, stereo, 22050, 2);
  auto mono = load_wav_mono_44100(path);
  // 2205 frames at 22050 Hz last a tenth of a second, which is 4410 at 44100 Hz. Unmerged channels
  // would give about 8820.
  EXPECT_NEAR(static_cast<double>(mono.size()), 4410, 64);
  std::string err;
  EXPECT_TRUE(load_wav_mono_44100("/nonexistent.wav", &err).empty());
  EXPECT_FALSE(err.empty());
}

TEST(DesktopMicrophone, PermissionIsGrantedOnTheNextTurn) {
  DesktopMicrophone mic;
  int answers = 0;
  // Adding the bool counts granted answers, so a refusal would leave 0.
  mic.request_permission([&](bool granted) { answers += granted; });
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(mic.permission(), MicPermission::Unknown);
  mic.service();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(mic.permission(), MicPermission::Granted);
}

}  // namespace
}  // namespace jr::platform::desktop

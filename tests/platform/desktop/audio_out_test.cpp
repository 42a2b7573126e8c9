// Joke playback through the real output: an MP3 made here with LAME is decoded, pitch-shifted
// block by block into the mixer after the background's fade, and played through SDL's disk
// driver; the file it writes shows the background first, the voice after the fade, at R x f.
#include "platform/desktop/audio_out.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/audio/fade.h"
#include "app/audio/pitch_shifter.h"
#include "platform/audio/mp3_decoder.h"
#include "platform/scheduler.h"
#include "sdl_fixture.h"
#include "tone_mp3.h"

namespace jr::platform::desktop {
namespace {

std::shared_ptr<const DecodedSound> tone(double freq, double seconds) {
  std::vector<float> s;
  for (int i = 0; i < static_cast<int>(seconds * kSampleRate); ++i) {
    float v = static_cast<float>(0.5 * std::sin(2 * M_PI * freq * i / kSampleRate));
    s.push_back(v);
    s.push_back(v);
  }
  return std::make_shared<DecodedSound>(std::move(s), 0);
}

double power_at(const std::vector<float>& lr, size_t first_frame, size_t frames, double freq) {
  return test::power_at(lr.data() + first_frame * 2, frames, freq);
}

TEST(DesktopAudioOut, WithoutASoundDeviceTheSoundIsConsumedSilently) {
  // A machine without a sound card (or a driver that fails) must not stop the app: the mixer
  // is still drained at the real rate, so positions and ends of sounds move.
  test::start_sdl("dummy");
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  Mixer mixer;
  DesktopAudioOut out;
  ASSERT_FALSE(out.open());
  ChannelId ch = mixer.play_sound(tone(440, 5.0), 0, 1, SoundTransform{1, 0});
  out.service(mixer);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  out.service(mixer);
  mixer.pump();
  EXPECT_TRUE(mixer.playing(ch));
  EXPECT_GT(mixer.position_ms(ch), 0);
  EXPECT_GT(out.frames_queued_total(), 0);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(DesktopAudioOut, VoiceStartsAfterTheFadeAtRTimesItsFrequency) {
  auto file = (std::filesystem::temp_directory_path() /
               ("jr_audio_out_" + std::to_string(::getpid()) + ".raw"))
                  .string();
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  test::start_sdl("disk");

  const double f0 = 441, R = 1.5, bg_freq = 220;
  auto mp3 = test::make_tone_mp3(f0, 1.5);
  DecodeResult voice = decode_mp3(mp3);
  ASSERT_TRUE(voice.sound) << voice.error;

  Scheduler scheduler;
  Mixer mixer;
  {
    DesktopAudioOut out;
    ASSERT_TRUE(out.open()) << SDL_GetError();
    // The joke's background loop at full volume, faded by 0.05 every 50 ms; the pitch shifter
    // feeds the voice once the fade is far enough, as joke playback does.
    double bg_volume = 1;
    ChannelId bg = mixer.play_sound(tone(bg_freq, 1.0), 0, 100, SoundTransform{bg_volume, 0});
    audio::PitchShifterState shifter;
    bool voice_started = false;
    TimerId fade = scheduler.create_timer(audio::kFadeTickMs, audio::kFadeTicks, [&] {
      bg_volume = audio::lower_backgr_volume(bg_volume);
      mixer.set_transform(bg, SoundTransform{bg_volume, 0});
      if (!voice_started && audio::fade_reached_voice(bg_volume)) {
        voice_started = true;
        mixer.play_generated(
            [&](std::vector<float>& append) {
              std::vector<float> block(2 * audio::BLOCK_SIZE);
              auto r = audio::pitch_shift_block(shifter, R, *voice.sound, block);
              if (r.count > 0)
                append.insert(append.end(), block.begin(), block.begin() + 2 * r.count);
            },
            SoundTransform{});
      }
    });
    scheduler.start(fade);
    auto t0 = std::chrono::steady_clock::now();
    for (;;) {
      double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (ms > 2200) break;
      scheduler.advance_to(ms);
      out.service(mixer);
      mixer.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_TRUE(voice_started);
    mixer.stop_all();
  }  // closing the device flushes the file

  std::vector<float> lr;
  {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    lr.resize(bytes.size() / sizeof(float));
    std::memcpy(lr.data(), bytes.data(), lr.size() * sizeof(float));
  }
  std::filesystem::remove(file);
  const size_t win = 882;  // 20 ms
  size_t windows = lr.size() / 2 / win;
  ASSERT_GT(windows, 50u);
  long bg_on = -1, voice_on = -1;
  for (size_t w = 0; w < windows; ++w) {
    if (bg_on < 0 && power_at(lr, w * win, win, bg_freq) > 0.01) bg_on = static_cast<long>(w);
    if (voice_on < 0 && power_at(lr, w * win, win, f0 * R) > 0.01) voice_on = static_cast<long>(w);
  }
  ASSERT_GE(bg_on, 0) << "no background in the output";
  ASSERT_GE(voice_on, 0) << "no voice at R x f in the output";
  // The voice never comes before the fade (850 ms, less one queue-ahead of 93 ms).
  EXPECT_GE((voice_on - bg_on) * 20, 700)
      << "voice at window " << voice_on << ", background at " << bg_on;
  // Once the voice plays it sits at R x f, not at f, and the background is faded under it.
  size_t v = static_cast<size_t>(voice_on) + 3;
  ASSERT_LT(v + 5, windows);
  double at_rf = 0, at_f = 0, bg_after = 0;
  for (size_t w = v; w < v + 5; ++w) {
    at_rf += power_at(lr, w * win, win, f0 * R);
    at_f += power_at(lr, w * win, win, f0);
    bg_after += power_at(lr, w * win, win, bg_freq);
  }
  double bg_before = 5 * power_at(lr, (static_cast<size_t>(bg_on) + 2) * win, win, bg_freq);
  EXPECT_GT(at_rf, 50 * at_f);
  EXPECT_LT(bg_after, bg_before / 10);
}

}  // namespace
}  // namespace jr::platform::desktop

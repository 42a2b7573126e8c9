// The playback fixture's MP3 maker and helpers.
#include "playback_fixture.h"

#include <algorithm>
#include <map>
#include <span>
#include <stdexcept>

#include "app/audio/pitch_shifter.h"
#include "platform/audio/mp3_fixture.h"

namespace jr::testing {

std::vector<float> all_frames(const platform::DecodedSound& sound) {
  // A negative frame count is clamped to 0, so the cast to size_t cannot turn it into a huge
  // allocation.
  std::vector<float> out(static_cast<size_t>(std::max<int64_t>(sound.frames(), 0)) * 2);
  // Cut to the frames extract really returned, so a short read leaves no made-up zeros at the end.
  out.resize(static_cast<size_t>(sound.extract(out.data(), 0, sound.frames())) * 2);
  return out;
}

std::vector<float> shifter_voice(const std::vector<uint8_t>& mp3, double rate, int blocks) {
  const auto decoded = platform::decode_mp3(mp3).sound;
  if (!decoded) throw std::logic_error("the fixture MP3 does not decode");
  // One state serves every block: it carries the source positions on, so block b starts where
  // block b - 1 stopped.
  audio::PitchShifterState st;
  const size_t block = 2 * audio::BLOCK_SIZE;
  std::vector<float> voice(block * static_cast<size_t>(blocks));
  for (size_t b = 0; b < static_cast<size_t>(blocks); ++b)
    audio::pitch_shift_block(st, rate, *decoded, std::span<float>(voice.data() + b * block, block));
  return voice;
}

const std::vector<uint8_t>& joke_mp3(int seconds) {
  // Map nodes stay put when other lengths are added, so references handed out earlier remain
  // valid.
  static std::map<int, std::vector<uint8_t>> made;
  auto it = made.find(seconds);
  if (it != made.end()) return it->second;
  const auto pcm = fixture::sine(seconds * 44100, 2, 44100, 440, 0.5, 660);
  return made.emplace(seconds, fixture::encode_mp3(pcm, 2, 44100, 64)).first->second;
}

void PlaybackTest::open_first_joke(const std::string& rate, const std::string& activity) {
  auto list = jokes(3);
  // All three jokes get the values, so a test that moves on to the next one keeps the same rate
  // and average.
  for (auto& j : list) {
    j.rate = rate;
    j.activity = activity;
  }
  open_joke("EN", list, 1);
}

void PlaybackTest::use_flat_loops(double seconds, float value) {
  const auto frames = static_cast<size_t>(seconds * 44100);
  flat_loop_ = std::make_shared<platform::DecodedSound>(std::vector<float>(frames * 2, value), 0);
  auto& a = app();
  a.backgr1 = a.backgr2 = a.backgr3 = a.backgr4 = flat_loop_;
  // The current loops are separate pointers and would otherwise keep the sound they held before.
  a.sound_backgr = a.sound_backgr_live = flat_loop_;
}

int PlaybackTest::mp3_requests_sent() const {
  int n = 0;
  for (const auto& r : sim_->http().sent())
    if (r.url.find(".mp3") != std::string::npos) ++n;
  return n;
}

void PlaybackTest::deliver(const std::vector<uint8_t>& bytes) {
  sim().http().reply(mp3_request().id, bytes);
}

std::vector<float> PlaybackTest::output_from(int64_t from) {
  const std::vector<float> kept = sim().audio().recent();
  // Two floats make a frame: with 132,300 frames out and 88,200 floats kept, the first kept frame
  // is 88,200, and asking from 90,000 skips 3,600 floats.
  const int64_t first = sim().audio().frames_out() - static_cast<int64_t>(kept.size() / 2);
  if (from < first) throw std::logic_error("output no longer kept");
  return std::vector<float>(kept.begin() + (from - first) * 2, kept.end());
}

void PlaybackTest::record_take(const std::vector<double>& levels, int block, float sample) {
  sim().mic().set_permission(platform::MicPermission::Granted);
  tap_record();
  const std::vector<float> samples(static_cast<size_t>(block), sample);
  for (double level : levels) {
    sim().mic().feed(samples, level);
    advance(100);
  }
  // The same button starts and stops the take, so this second tap ends it; two levels make a take
  // of 200 ms on the simulated clock.
  tap_record();
}

}  // namespace jr::testing

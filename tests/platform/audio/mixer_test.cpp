// The mixer: gains from volume and pan, clipping, loops, positions from heard frames, channel
// ends, generated sounds fed block by block, and no allocation in render once warmed up.
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tests/platform/allocation_count.h"

namespace jr::platform {
namespace {

std::shared_ptr<const DecodedSound> constant(int64_t frames, float left, float right) {
  std::vector<float> s;
  for (int64_t i = 0; i < frames; ++i) {
    s.push_back(left);
    s.push_back(right);
  }
  return std::make_shared<DecodedSound>(std::move(s), 0);
}

// Frame i holds i / 100000 on both sides, so a sample tells which frame it came from.
std::shared_ptr<const DecodedSound> ramp(int64_t frames) {
  std::vector<float> s;
  for (int64_t i = 0; i < frames; ++i) {
    s.push_back(static_cast<float>(i) / 100000.0f);
    s.push_back(static_cast<float>(i) / 100000.0f);
  }
  return std::make_shared<DecodedSound>(std::move(s), 0);
}

// A sine of a given length, standing in for a decoded sound behind the MixerSource interface.
class SineSource : public MixerSource {
 public:
  SineSource(int64_t frames, double hz) : left_(frames), hz_(hz) {}
  int64_t read(float* out, int64_t frames) override {
    const int64_t n = std::min(frames, left_);
    for (int64_t i = 0; i < n; ++i, ++t_) {
      const auto v = static_cast<float>(
          0.5 * std::sin(2 * std::numbers::pi * hz_ * static_cast<double>(t_) / kSampleRate));
      out[2 * i] = v;
      out[2 * i + 1] = v;
    }
    left_ -= n;
    return n;
  }

 private:
  int64_t left_, t_ = 0;
  double hz_;
};

std::vector<float> render(Mixer& m, int64_t frames, bool heard = true) {
  std::vector<float> out(static_cast<size_t>(frames * 2));
  m.render(out.data(), frames);
  if (heard) m.played(m.frames_rendered());
  return out;
}

struct PanCase {
  double volume, pan, left, right;
};

// A mixer is saved while silent; restoring drops the channels started since without their end
// callbacks or the stop-all hook, and the next channel gets the id it would have got then.
TEST(Mixer, RestoreDropsLaterChannelsSilentlyAndGivesBackTheIds) {
  Mixer m;
  int stop_all_calls = 0, ends = 0;
  m.set_on_stop_all([&] { ++stop_all_calls; });
  std::vector<float> out(2 * 64);
  m.render(out.data(), 64);
  const auto saved = m.save();
  const ChannelId first = m.play_sound(constant(1000, 0.5f, 0.5f), 0, 1, {1, 0}, [&] { ++ends; });
  m.play_source(std::make_unique<SineSource>(1000, 440), {1, 0}, [&] { ++ends; });
  EXPECT_THROW(m.save(), std::logic_error);
  m.render(out.data(), 64);
  m.restore(saved);
  m.pump();
  EXPECT_EQ(m.active_channels(), 0);
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(stop_all_calls, 0);
  EXPECT_EQ(m.frames_rendered(), 64);
  EXPECT_EQ(m.play_sound(constant(10, 0, 0), 0, 1, {1, 0}), first);
}

TEST(Mixer, VolumeAndPanGiveEqualGainPerSide) {
  const PanCase cases[] = {
      {1, 0, 1, 1},     {0.5, 0, 0.5, 0.5},     {1, -1, 1, 0},  {1, 1, 0, 1},
      {1, 0.5, 0.5, 1}, {0.8, -0.25, 0.8, 0.6}, {0, 0.3, 0, 0}, {1, -3, 1, 0},  // pan clamped
  };
  for (const auto& c : cases) {
    Mixer m;
    m.play_sound(constant(100, 0.5f, 0.25f), 0, 1, {c.volume, c.pan});
    auto out = render(m, 10);
    EXPECT_NEAR(out[0], 0.5 * c.left, 1e-6) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[1], 0.25 * c.right, 1e-6) << c.volume << " " << c.pan;
  }
}

TEST(Mixer, SumIsClippedAndTransformChangesApplyToTheNextBlock) {
  Mixer m;
  m.play_sound(constant(1000, 0.8f, -0.8f), 0, 1, {});
  ChannelId b = m.play_sound(constant(1000, 0.8f, -0.8f), 0, 1, {});
  auto out = render(m, 4);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], -1.0f);
  m.set_transform(b, {0.25, 0});
  EXPECT_EQ(m.transform(b).volume, 0.25);
  out = render(m, 4);
  EXPECT_NEAR(out[0], 1.0, 1e-6);
  EXPECT_NEAR(out[1], -1.0, 1e-6);
  m.set_transform(b, {0, 0});
  out = render(m, 4);
  EXPECT_NEAR(out[0], 0.8, 1e-6);
}

TEST(Mixer, LoopsStartEachNewPassAtFrameZeroAndEndAfterTheLast) {
  Mixer m;
  int ends = 0;
  // 441 frames = 10 ms; start at 5 ms = frame 220 (220.5 cut down)
  ChannelId id = m.play_sound(ramp(441), 5, 2, {}, [&] { ++ends; });
  auto out = render(m, 1000);
  EXPECT_NEAR(out[0], 220 / 100000.0, 1e-7);
  EXPECT_NEAR(out[2 * 220], 440 / 100000.0, 1e-7);  // last frame of the first pass
  EXPECT_NEAR(out[2 * 221], 0, 1e-9);               // second pass from frame 0
  EXPECT_NEAR(out[2 * 222], 1 / 100000.0, 1e-7);
  EXPECT_NEAR(out[2 * 661], 440 / 100000.0, 1e-7);  // 221 + 441 frames in all
  EXPECT_EQ(out[2 * 662], 0);
  EXPECT_TRUE(m.playing(id));  // the end is delivered by pump
  m.pump();
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(m.playing(id));
  m.pump();
  EXPECT_EQ(ends, 1);
}

TEST(Mixer, PositionsFollowHeardFramesNotRenderedOnes) {
  Mixer m;
  ChannelId id = m.play_sound(constant(44100, 0.1f, 0.1f), 250, 1, {});
  EXPECT_DOUBLE_EQ(m.position_ms(id), 250);  // before anything was rendered
  render(m, 4410, false);
  EXPECT_DOUBLE_EQ(m.position_ms(id), 250);  // rendered but not heard yet
  m.played(2205);
  EXPECT_DOUBLE_EQ(m.position_ms(id), 300);
  m.played(4410);
  EXPECT_DOUBLE_EQ(m.position_ms(id), 350);
  m.played(1000);  // never backwards
  EXPECT_DOUBLE_EQ(m.position_ms(id), 350);

  // A loop wraps its position: 1 s sound from 900 ms, 200 ms heard -> 100 ms into pass two.
  ChannelId loop = m.play_sound(constant(44100, 0.1f, 0.1f), 900, 2, {});
  render(m, 8820);
  EXPECT_NEAR(m.position_ms(loop), 100, 1e-9);

  // A source reports the time played since its start.
  ChannelId src = m.play_source(std::make_unique<SineSource>(100000, 440), {});
  render(m, 441 * 3);
  EXPECT_NEAR(m.position_ms(src), 30, 1e-9);
  EXPECT_EQ(m.position_ms(999), 0);  // unknown channel
}

TEST(Mixer, ChannelEndsOnlyOnceItsLastFrameIsHeard) {
  Mixer m;
  int ends = 0;
  ChannelId id = m.play_source(std::make_unique<SineSource>(300, 440), {}, [&] { ++ends; });
  const int64_t start = m.frames_rendered();
  auto out = render(m, 512, false);
  EXPECT_NE(out[2 * 10], 0);
  EXPECT_EQ(out[2 * 300], 0);
  m.pump();
  EXPECT_EQ(ends, 0);  // played out into the device, not yet heard
  m.played(start + 299);
  m.pump();
  EXPECT_EQ(ends, 0);
  m.played(start + 300);
  m.pump();
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(m.playing(id));
}

TEST(Mixer, GeneratedSoundAsksForBlocksBelowTheLowWaterMark) {
  Mixer m;
  int requests = 0, ends = 0;
  bool more = true;
  int64_t appended = 0;
  ChannelId id = m.play_generated(
      [&](std::vector<float>& block) {
        ++requests;
        if (!more) return;
        block.assign(4096 * 2, 0.25f);
        appended += 4096;
      },
      {}, [&] { ++ends; });
  m.pump();
  EXPECT_EQ(requests, 2);  // 4096, then 8192 queued: enough
  render(m, 4096);
  m.pump();
  EXPECT_EQ(requests, 3);
  more = false;
  render(m, 4096);
  m.pump();
  EXPECT_EQ(requests, 4);  // the empty answer: no more blocks, the queue still plays
  EXPECT_TRUE(m.playing(id));
  int64_t sounding = 4096 * 2;
  for (int i = 0; i < 5; ++i) {
    auto out = render(m, 4096);
    for (size_t k = 0; k < out.size(); k += 2) sounding += out[k] != 0 ? 1 : 0;
    m.pump();
  }
  EXPECT_EQ(sounding, appended);  // every appended frame was played, none lost or repeated
  EXPECT_EQ(requests, 4);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(m.playing(id));
}

TEST(Mixer, RequestThatStopsItsOwnChannelOrStartsAnother) {
  Mixer m;
  ChannelId self = 0, other = 0;
  self = m.play_generated(
      [&](std::vector<float>& block) {
        block.assign(64, 0.1f);
        m.stop(self);
        other = m.play_sound(constant(10, 0.1f, 0.1f), 0, 1, {});
      },
      {}, [] { ADD_FAILURE() << "a stopped channel never ends"; });
  m.pump();
  EXPECT_FALSE(m.playing(self));
  EXPECT_TRUE(m.playing(other));
  render(m, 64);
  m.pump();
  EXPECT_FALSE(m.playing(other));
}

TEST(Mixer, StopAndStopAllRunNoEndButTheStopAllHook) {
  Mixer m;
  int ends = 0, hook = 0;
  m.set_on_stop_all([&] { ++hook; });
  ChannelId a = m.play_sound(constant(10, 0.1f, 0.1f), 0, 1, {}, [&] { ++ends; });
  ChannelId b = m.play_source(std::make_unique<SineSource>(10, 440), {}, [&] { ++ends; });
  ChannelId c = m.play_sound(constant(10, 0.1f, 0.1f), 0, 3, {}, [&] { ++ends; });
  m.stop(a);
  m.stop(12345);  // unknown: nothing
  EXPECT_FALSE(m.playing(a));
  EXPECT_EQ(m.active_channels(), 2);
  m.stop_all();
  EXPECT_EQ(hook, 1);
  EXPECT_FALSE(m.playing(b));
  EXPECT_FALSE(m.playing(c));
  render(m, 100);
  m.pump();
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(render(m, 4)[0], 0);
}

TEST(Mixer, OddInputsEndCleanly) {
  Mixer m;
  int ends = 0;
  m.play_sound(nullptr, 0, 1, {}, [&] { ++ends; });
  m.play_sound(constant(0, 0, 0), 0, 5, {}, [&] { ++ends; });
  m.play_sound(constant(10, 0.1f, 0.1f), 1e9, 1, {}, [&] { ++ends; });  // starts past its end
  m.play_source(nullptr, {}, [&] { ++ends; });
  render(m, 16);
  m.pump();
  EXPECT_EQ(ends, 4);
  EXPECT_EQ(m.active_channels(), 0);
}

TEST(Mixer, WarmRenderMakesNoAllocation) {
  Mixer m;
  m.play_sound(constant(100000, 0.1f, 0.1f), 0, 3, {0.5, 0.2});
  m.play_source(std::make_unique<SineSource>(1000000, 440), {});
  m.play_generated([](std::vector<float>& b) { b.assign(8192 * 2, 0.1f); }, {});
  std::vector<float> out(1024 * 2);
  m.pump();
  m.render(out.data(), 1024);  // warm-up
  const long before = jr::testing::allocations();
  {
    const auto probe = std::make_unique<int>(1);  // the counter sees this program's allocations
    ASSERT_EQ(jr::testing::allocations(), before + 1);
  }
  for (int i = 0; i < 20; ++i) {
    m.render(out.data(), 1024);
    m.played(m.frames_rendered());
  }
  EXPECT_EQ(jr::testing::allocations(), before + 1);
}

}  // namespace
}  // namespace jr::platform

// The voice position table: the source frame under an output frame, checked against the pure
// shifter itself on a ramp sound whose interpolated value is the position it read.
#include "app/audio/voice_position.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "app/audio/pitch_shifter.h"
#include "platform/audio/mp3_decoder.h"

namespace jr::audio {
namespace {

TEST(VoicePosition, SourceFrameForAnUnplayedOutputPosition) {
  struct Case {
    double output_frame, rate, source;
  };
  const Case cases[] = {
      {0, 1, 0},
      {100, 1, 100},
      {8192, 1, 8194},
      {8192 + 5, 1, 8199},
      {100, 1.3, 130},
      {8192, 1.3, 10652},
      {2 * 8192 + 10, 1.3, 2 * 10652 + 13},
      {-5, 1.3, 0},
      {100, 0, 100},  // a rate that is no rate plays at 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output_frame);
    EXPECT_NEAR(source_frame_for_output(c.output_frame, c.rate), c.source, 1e-9);
  }
}

// Frame n of the ramp holds n in both channels: linear interpolation gives back the exact
// source position it read, so the output is a record of the shifter's positions.
TEST(VoicePosition, TheBlockLogGivesThePositionTheShifterRead) {
  const int frames = 60000;
  std::vector<float> ramp(static_cast<size_t>(frames) * 2);
  for (int n = 0; n < frames; ++n) ramp[2 * n] = ramp[2 * n + 1] = static_cast<float>(n);
  const platform::DecodedSound sound(ramp, 0);
  for (double rate : {1.0, 1.15, 1.3}) {
    SCOPED_TRACE(rate);
    PitchShifterState st;
    st._position = 0.25;
    st.channel_voice_pitch_pos = 1000;
    VoiceBlockLog log;
    std::vector<float> out(2 * 8192 * 4);
    for (int b = 0; b < 4; ++b) {
      log.push({log.next_first_frame(), st.channel_voice_pitch_pos, st._position, rate});
      pitch_shift_block(st, rate, sound, std::span<float>(out.data() + b * 16384, 16384));
    }
    for (int64_t k : {0, 1, 8191, 8192, 8193, 20000, 32767}) {
      const double expected = out[static_cast<size_t>(k) * 2];
      EXPECT_NEAR(log.source_frame_at(k, -1), expected, 0.01) << k;
    }
  }
}

TEST(VoicePosition, AnEmptyLogGivesTheFallbackAndOldFramesTheOldestBlock) {
  VoiceBlockLog log;
  EXPECT_EQ(log.source_frame_at(500, 1234), 1234);
  for (int b = 0; b < 12; ++b) log.push({b * 8192, 8194.0 * b, 0, 1});
  // Blocks 0..3 have left the ring: their frames read as block 4's start.
  EXPECT_EQ(log.source_frame_at(100, -1), 4 * 8194.0);
  EXPECT_EQ(log.source_frame_at(11 * 8192 + 7, -1), 11 * 8194.0 + 7);
  EXPECT_EQ(log.next_first_frame(), 12 * 8192);
}

}  // namespace
}  // namespace jr::audio

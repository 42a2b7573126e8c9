// The upload's WAV file: the header byte by byte against a hand-made fixture, the sample
// conversion with its clipping, and the whole file of a small take.
#include "app/publish/wav_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace jr::publish {
namespace {

// The header is compared as raw bytes so that field order and byte order are both pinned.
// Multi-byte numbers are little-endian: 44,100 is 0xAC44 and is stored as 44 AC 00 00.
TEST(WavWriter, HeaderOfATenSecondTakeMatchesTheHandMadeBytes) {
  // 441,000 samples: D = 882,000 = 0x000D7550, RIFF size 882,036 = 0x000D7574.
  const uint8_t expected[kWavHeaderBytes] = {
      'R',  'I',  'F',  'F',  0x74, 0x75, 0x0D, 0x00, 'W', 'A', 'V', 'E',  //
      'f',  'm',  't',  ' ',  0x10, 0x00, 0x00, 0x00,                      // fmt size 16
      0x01, 0x00, 0x01, 0x00,                                              // PCM, mono
      0x44, 0xAC, 0x00, 0x00,                                              // 44,100 Hz
      0x88, 0x58, 0x01, 0x00,                                              // 88,200 bytes/s
      0x02, 0x00, 0x10, 0x00,                                              // align 2, 16 bits
      'd',  'a',  't',  'a',  0x50, 0x75, 0x0D, 0x00};
  const auto h = wav_header(wav_data_bytes(441000));
  for (size_t i = 0; i < kWavHeaderBytes; ++i) EXPECT_EQ(h[i], expected[i]) << "header byte " << i;
}

TEST(WavWriter, SizeFieldsFollowTheSampleCount) {
  struct Case {
    size_t samples;
    uint32_t riff, data;
  };
  // The RIFF size is the data size plus 36, because it leaves out the first 8 of the 44 header
  // bytes. 125,001 samples make 250,002 data bytes and 250,038 in the RIFF field. An empty take
  // still has a valid header.
  const Case cases[] = {
      {0, 36, 0}, {1, 38, 2}, {125001, 250038, 250002}, {7938000, 15876036, 15876000}};
  for (const auto& c : cases) {
    const auto h = wav_header(wav_data_bytes(c.samples));
    // Putting the value together byte by byte keeps the check independent of the host's byte
    // order.
    auto u32 = [&](size_t at) {
      return uint32_t(h[at]) | uint32_t(h[at + 1]) << 8 | uint32_t(h[at + 2]) << 16 |
             uint32_t(h[at + 3]) << 24;
    };
    EXPECT_EQ(u32(4), c.riff) << c.samples;
    EXPECT_EQ(u32(40), c.data) << c.samples;
  }
}

TEST(WavWriter, SamplesAreScaledTruncatedTowardZeroAndClipped) {
  struct Case {
    float in;
    int16_t out;
  };
  // The scale is 32,767 on both sides, so -1.0 gives -32,767 and -32,768 is not reached. NaN needs
  // a rule of its own, since converting it to an integer is undefined in C++; here it becomes
  // silence.
  const Case cases[] = {
      {0.0f, 0},
      {-0.0f, 0},
      {0.5f, 16383},
      {-0.5f, -16383},  // 16383.5 toward zero
      {0.1f, 3276},
      {-0.999f, -32734},  // 3276.70..., -32734.2...
      {1.0f, 32767},
      {-1.0f, -32767},
      {1.5f, 32767},
      {-7.0f, -32767},  // clipped, never wrapped to the other sign
      {std::numeric_limits<float>::infinity(), 32767},
      {-std::numeric_limits<float>::infinity(), -32767},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e-6f, 0},
      {-1e-6f, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pcm16(c.in), c.out) << c.in;
}

TEST(WavWriter, FileIsTheHeaderThenLittleEndianSamples) {
  const std::vector<float> take = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f};
  const auto file = encode_wav(take);
  ASSERT_EQ(file.size(), kWavHeaderBytes + 10);
  // The argument counts data bytes, not samples: five samples of two bytes each.
  const auto h = wav_header(10);
  EXPECT_TRUE(std::equal(h.begin(), h.end(), file.begin()));
  // In pairs, low byte first: 0, 32,767, -32,767 (0x8001), 16,383 (0x3FFF), and 2.0 clipped to
  // 32,767.
  const uint8_t samples[] = {0x00, 0x00, 0xFF, 0x7F, 0x01, 0x80, 0xFF, 0x3F, 0xFF, 0x7F};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(file[kWavHeaderBytes + i], samples[i]) << i;
}

TEST(WavWriter, LongTakeIsWrittenWholeAcrossBlocks) {
  // The length is no multiple of 32,768, so a writer working in blocks of that size ends on a
  // partial one of 1,699 samples.
  std::vector<float> take(100003);
  for (size_t i = 0; i < take.size(); ++i)
    take[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.01));
  const auto file = encode_wav(take);
  ASSERT_EQ(file.size(), kWavHeaderBytes + 2 * take.size());
  // The indexes sit on both sides of a 32,768-sample boundary, at the next one and at the very
  // last sample, where a block writer would lose or repeat data.
  for (size_t i : {size_t{0}, size_t{32767}, size_t{32768}, size_t{65536}, take.size() - 1}) {
    // The cast restores the sign: bytes 01 80 make 0x8001, which is -32,767 as a 16-bit value.
    const auto v = static_cast<int16_t>(file[kWavHeaderBytes + 2 * i] |
                                        file[kWavHeaderBytes + 2 * i + 1] << 8);
    EXPECT_EQ(v, pcm16(take[i])) << i;
  }
}

}  // namespace
}  // namespace jr::publish

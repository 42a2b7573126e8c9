// The upload's WAV file of a take: the 44-byte header (mono, 44,100 Hz, 16-bit PCM) and the
// samples as 16-bit little-endian integers, written in order to a sink or into one buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace jr::publish {

inline constexpr size_t kWavHeaderBytes = 44;
inline constexpr uint32_t kWavSampleRate = 44100;

// The header for D sample bytes: "RIFF", 36 + D, "WAVE", "fmt ", 16, PCM 1, 1 channel,
// 44,100 Hz, 88,200 bytes/s, block align 2, 16 bits, "data", D; all numbers little-endian.
std::array<uint8_t, kWavHeaderBytes> wav_header(uint32_t data_bytes);

// One float sample as 16-bit PCM: sample x 32767 truncated toward zero, with samples beyond
// +-1 clipped to +-32767 (never wrapped) and NaN written as silence.
int16_t pcm16(float sample);

// D for a take of `samples` samples: two bytes each. Throws std::length_error when the file
// would not fit the header's 32-bit sizes.
uint32_t wav_data_bytes(size_t samples);

// Writes the whole file to `sink`: the header first, then the samples in blocks, so the file
// never has to exist whole in memory.
using ByteSink = std::function<void(std::span<const uint8_t>)>;
void write_wav(std::span<const float> take, const ByteSink& sink);

// The whole file in one buffer.
std::vector<uint8_t> encode_wav(std::span<const float> take);

}  // namespace jr::publish

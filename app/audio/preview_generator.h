// The preview generator: one block of the live preview of the user's own take, read from the
// mono take at the slider's step, one take sample per output float (floats alternate L/R).
#pragma once

#include <cstdint>
#include <span>

namespace jr::audio {

// Output floats per preview request (the same BLOCK_SIZE as the pitch shifter, counted in
// floats here: 4096 stereo frames).
inline constexpr int PREVIEW_BLOCK_FLOATS = 8192;

// Fills `out` (at least PREVIEW_BLOCK_FLOATS floats) with the next preview block and returns
// the number of floats written, always even:
//   x = playbackPosition; for each output float: j = int(x); the take's sample j is written
//   (fetched when j changes) and x += r, with x advanced by repeated addition in double exactly
//   as a running sum would; when the take has no sample j the take is used up: after an odd
//   number of floats the last sample is written once more, and the block ends there.
//   Then playbackPosition += PREVIEW_BLOCK_FLOATS x r, however many floats were written.
// r = 0.5 writes every sample twice (natural speed); r above 0.5 skips samples (nearest lower,
// no interpolation). A short block means the take is used up; the next block is empty.
// Reads the take in place; allocates nothing.
int64_t preview_block(std::span<const float> take, double r, double& playbackPosition,
                      std::span<float> out);

// The same block by the plain running loop, one addition per float: the definition the fast
// version must match float for float (kept for the tests and the benchmark).
int64_t preview_block_reference(std::span<const float> take, double r, double& playbackPosition,
                                std::span<float> out);

}  // namespace jr::audio

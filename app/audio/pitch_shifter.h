// The voice generator of joke playback: one block of 8192 stereo frames read from the decoded
// MP3 at the joke's rate with linear interpolation, which makes the voice faster and higher.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace jr::platform {
class DecodedSound;
}

namespace jr::audio {

// Frames of voice output generated per request of the sound output.
inline constexpr int BLOCK_SIZE = 8192;

// Copies up to `frames` stereo frames of the voice, starting at `start_frame`, into `out` and
// returns how many it copied (0 past the end). DecodedSound::extract has this shape.
using ExtractFrames = std::function<int64_t(float* out, int64_t start_frame, int64_t frames)>;

// What one block did, for the caller and the tests.
struct PitchBlock {
  int64_t need = 0;   // frames asked of the sound: ceil(BLOCK_SIZE x R) + 2
  int64_t got = 0;    // frames it handed out
  int64_t count = 0;  // interpolated frames at the start of the block; the rest are (0, 0)
};

// The shifter's running state. `_position` and `channel_voice_pitch_pos` are the player's own
// fields (pause and seek rewrite the second); `_target` is the scratch the MP3 frames are
// extracted into: it grows to the largest block seen and is never shrunk, so a block allocates
// nothing once the first one at a given rate has run.
struct PitchShifterState {
  double _position = 0;                // only its fractional part is used; never reset
  double channel_voice_pitch_pos = 0;  // MP3 frame at which the next extraction starts
  std::vector<float> _target;
};

// The playback rate the shifter uses for a joke's stored rate: rates from the joke list are
// outside input, so anything that is not a number above 0 plays at the natural rate 1; the
// rest is held to 0.25 .. 4, which bounds the scratch buffer and keeps the progress factor
// R - 0.1 positive, so that every joke reaches its end.
double sane_pitch_rate(double rate);

// Fills `out` (2 x BLOCK_SIZE floats, left/right interleaved) with the next block:
//   R = sane_pitch_rate(rate); need = ceil(BLOCK_SIZE x R) + 2; alpha = frac(_position);
//   got = the frames extracted from channel_voice_pitch_pos (rounded down) into _target;
//   count = BLOCK_SIZE if got == need, else int(got / R) (at most BLOCK_SIZE);
//   for i < count: x = alpha + i x R (in double), j = int(x), w = x - j, and the output frame is
//     frame j + w x (frame j+1 - frame j) per channel, computed in double and stored as float;
//   frames from count on are (0, 0); then _position += BLOCK_SIZE x R and
//   channel_voice_pitch_pos += need.
// Frames j and j+1 are the only frames a given j reads, so reading them afresh for each output
// frame gives the same values as reading them only when j changes. A frame index at or past
// `got` (the last interpolated frame of the sound's final block reaches one frame past its end)
// reads as silence (0, 0).
// The DecodedSound form reads the decoded frames in place while the block lies inside the
// sound (the same floats, without the copy) and uses the scratch near the sound's end.
PitchBlock pitch_shift_block(PitchShifterState& state, double rate, const ExtractFrames& extract,
                             std::span<float> out);
PitchBlock pitch_shift_block(PitchShifterState& state, double rate,
                             const platform::DecodedSound& sound, std::span<float> out);

// The interpolation loop comes in versions for the processor's vector units; all give the same
// floats. The fastest available is used; tests pin each one to compare them.
enum class PitchKernel { Scalar, Sse2, Avx2 };
void set_pitch_kernel(PitchKernel kernel);

}  // namespace jr::audio

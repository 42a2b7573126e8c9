// Where in the joke's MP3 the voice output is: the source frame under a heard output frame
// (for a pause) and under an output position that has not been played (for a seek).
#pragma once

#include <array>
#include <cstdint>

namespace jr::audio {

// The shifter's state at the start of one generated block of the voice output.
struct VoiceBlockMark {
  int64_t first_frame = 0;  // output frame (counted from the output's start) of the block's first
  double pitch_pos = 0;     // channel_voice_pitch_pos before the block
  double position = 0;      // _position before the block
  double rate = 1;          // R the block was made at
};

// The last few blocks of the running voice output; a fixed ring, so logging a block allocates
// nothing. The output is asked for at most two blocks ahead of what is heard, so eight marks
// always cover the heard frame.
class VoiceBlockLog {
 public:
  void clear() { count_ = 0; }
  void push(const VoiceBlockMark& m);
  // The exact source frame (fractional) of output frame `heard`: the block's extraction start
  // plus its fraction alpha plus i x R, i the frame's index within the block. With no block
  // logged, `fallback`; before the oldest logged block, that block's start.
  double source_frame_at(int64_t heard, double fallback) const;
  int64_t next_first_frame() const;  // output frame at which the next block starts

 private:
  static constexpr int kMarks = 8;
  std::array<VoiceBlockMark, kMarks> marks_{};
  int64_t count_ = 0;  // marks pushed since clear(); the newest is at (count_ - 1) % kMarks
};

// The source frame that output frame `output_frame` of a voice output started at frame 0 of
// the MP3 reads: whole blocks advance the extraction by need = ceil(8192 x R) + 2 frames, the
// rest by R per frame. R = sane_pitch_rate(rate).
double source_frame_for_output(double output_frame, double rate);

}  // namespace jr::audio

// Source frames of the voice output, by the shifter's own block arithmetic.
#include "app/audio/voice_position.h"

#include <cmath>

#include "app/audio/pitch_shifter.h"

namespace jr::audio {

// Keeps the latest kMarks block marks in a ring and maps output frames to source frames, from
// those marks or by arithmetic alone. count_ counts every push, so its remainder by kMarks is the
// slot to overwrite.
void VoiceBlockLog::push(const VoiceBlockMark& m) {
  marks_[static_cast<size_t>(count_ % kMarks)] = m;
  ++count_;
}

int64_t VoiceBlockLog::next_first_frame() const {
  if (count_ == 0) return 0;
  return marks_[static_cast<size_t>((count_ - 1) % kMarks)].first_frame + BLOCK_SIZE;
}

double VoiceBlockLog::source_frame_at(int64_t heard, double fallback) const {
  if (count_ == 0) return fallback;
  const int64_t oldest = count_ > kMarks ? count_ - kMarks : 0;
  const VoiceBlockMark* m = &marks_[static_cast<size_t>(oldest % kMarks)];
  // Searches newest first for a block starting at or before the heard frame; if none does, the
  // oldest kept mark stays chosen.
  for (int64_t k = count_ - 1; k >= oldest; --k) {
    const VoiceBlockMark& c = marks_[static_cast<size_t>(k % kMarks)];
    if (c.first_frame <= heard) {
      m = &c;
      break;
    }
  }
  const double start = m->pitch_pos > 0 ? std::floor(m->pitch_pos) : 0;
  const double alpha = m->position - std::floor(m->position);
  int64_t i = heard - m->first_frame;
  if (i < 0) i = 0;
  // Holds the result at the block's end when the heard frame lies beyond it.
  if (i > BLOCK_SIZE) i = BLOCK_SIZE;
  return start + alpha + static_cast<double>(i) * sane_pitch_rate(m->rate);
}

double source_frame_for_output(double output_frame, double rate) {
  if (!(output_frame > 0)) return 0;
  const double R = sane_pitch_rate(rate);
  // Whole blocks advance by this rounded-up count, so output_frame * R alone would fall at least
  // two frames behind per block.
  const double need = std::ceil(BLOCK_SIZE * R) + 2;
  const double blocks = std::floor(output_frame / BLOCK_SIZE);
  return blocks * need + (output_frame - blocks * BLOCK_SIZE) * R;
}

}  // namespace jr::audio

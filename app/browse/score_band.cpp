// Score percentage, bands and the m:ss length.
#include "app/browse/score_band.h"

#include <algorithm>

#include "app/browse/vote_count.h"

namespace jr::app {

int64_t funny_percent(int64_t plus, int64_t minus) {
  // Bounded counts keep the sum and the product far inside 64 bits.
  plus = std::clamp(plus, -kMaxVoteCount, kMaxVoteCount);
  minus = std::clamp(minus, -kMaxVoteCount, kMaxVoteCount);
  const int64_t total = plus + minus;
  if (total <= 0) return 0;
  const int64_t num = plus * 100;
  // Ceiling of num / total for either sign of num.
  int64_t q = num / total;
  if (num % total != 0 && num > 0) ++q;
  return q;
}

ScoreBand score_band(int64_t percent, int64_t votes) {
  if (votes < 2) return ScoreBand::None;
  if (percent >= 75) return ScoreBand::Green;
  if (percent >= 50) return ScoreBand::Yellow;
  return ScoreBand::Red;
}

uint32_t band_colour(ScoreBand b) {
  switch (b) {
    case ScoreBand::Green:
      return 0x006600;
    case ScoreBand::Yellow:
      return 0x936E00;
    case ScoreBand::Red:
      return 0xEC4141;
    default:
      return 0;
  }
}

const char* band_bar(ScoreBand b) {
  switch (b) {
    case ScoreBand::Green:
      return "banc_score_green";
    case ScoreBand::Yellow:
      return "banc_score_yellow";
    case ScoreBand::Red:
      return "banc_score_red";
    default:
      return nullptr;
  }
}

std::string length_text(long seconds) {
  if (seconds < 0) seconds = 0;
  long m = seconds / 60, s = seconds % 60;
  return std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

}  // namespace jr::app

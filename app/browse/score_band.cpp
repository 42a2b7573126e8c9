// Score percentage, bands and the m:ss length.
#include "app/browse/score_band.h"

namespace jr::app {

long funny_percent(long plus, long minus) {
  const long long total = static_cast<long long>(plus) + minus;
  if (total <= 0) return 0;
  const long long num = static_cast<long long>(plus) * 100;
  // Ceiling of num / total for either sign of num.
  long long q = num / total;
  if (num % total != 0 && num > 0) ++q;
  return static_cast<long>(q);
}

ScoreBand score_band(long percent, long votes) {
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

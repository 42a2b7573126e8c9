// Score bands shared by the joke view, the best-of filter and the leaderboard: a rounded-up
// percentage with at least two votes is green (75+), yellow (50+) or red; fewer votes, none.
#pragma once

#include <cstdint>
#include <string>

namespace jr::app {

enum class ScoreBand { None, Green, Yellow, Red };

// plus * 100 / (minus + plus), rounded up; 0 when there are no votes. Counts beyond
// +-kMaxVoteCount (vote_count.h) count as that bound.
int64_t funny_percent(int64_t plus, int64_t minus);
ScoreBand score_band(int64_t percent, int64_t votes);
uint32_t band_colour(ScoreBand b);  // 0x006600, 0x936E00, 0xEC4141; 0 for None
const char* band_bar(ScoreBand b);  // banc_score_green / _yellow / _red; nullptr for None

// The length of a joke as m:ss (75 -> "1:15", 5 -> "0:05", 600 -> "10:00").
std::string length_text(long seconds);

}  // namespace jr::app

// Vote counts as the app keeps them: read from a reply's decimal text into 64 bits, and one
// vote more, both saturating, so that no count a server sends can overflow.
#pragma once

#include <cstdint>
#include <string_view>

namespace jr::app {

// The largest count kept: the largest whole number a double holds exactly (reply fields are
// read as decimals). Sums of two counts and their percentage stay far inside 64 bits.
inline constexpr int64_t kMaxVoteCount = (int64_t{1} << 53) - 1;

// A count field cut toward zero like read_int ("12.7" -> 12); a text that is no number gives
// 0; anything beyond +-kMaxVoteCount gives that bound.
int64_t read_vote_count(std::string_view text);

// The count after one more vote; kMaxVoteCount stays kMaxVoteCount.
int64_t one_more_vote(int64_t count);

}  // namespace jr::app

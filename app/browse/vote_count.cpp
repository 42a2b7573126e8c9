// Vote counts read and counted up without overflow (see vote_count.h).
#include "app/browse/vote_count.h"

#include <cmath>

#include "app/protocol/reply.h"

namespace jr::app {

int64_t read_vote_count(std::string_view text) {
  const double v = read_real(text);
  if (std::isnan(v)) return 0;
  constexpr auto kMax = static_cast<double>(kMaxVoteCount);
  if (v >= kMax) return kMaxVoteCount;
  if (v <= -kMax) return -kMaxVoteCount;
  return static_cast<int64_t>(std::trunc(v));
}

int64_t one_more_vote(int64_t count) {
  return count >= kMaxVoteCount ? kMaxVoteCount : count + 1;
}

}  // namespace jr::app

// Passing over reported jokes: the step rule.
#include "app/browse/report_skip.h"

#include <algorithm>

#include "app/core/id_set.h"

namespace jr::app::report_skip {

int next_position(const TextColumn& ids, int last, int from, int step, std::string_view reported) {
  // The cast comes before the subtraction, so an empty column gives -1 rather than a wrapped huge
  // size, and no entry is read.
  const int top = std::min(last, static_cast<int>(ids.size()) - 1);
  for (int p = from + step; p >= 1 && p <= top; p += step) {
    if (!id_set::contains(reported, ids[static_cast<size_t>(p)])) return p;
  }
  // Also reached when all earlier jokes are reported: from 3, with 1 and 2 reported, gives 0.
  if (step < 0) return 0;
  return -1;
}

}  // namespace jr::app::report_skip

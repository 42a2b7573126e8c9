// The desk's pictures of the station as SVG text made here: a line of listeners over the last
// day and bars of jokes published and heard per day. Pure functions; labels are escaped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/storage/storage.h"

namespace jr::server {

struct Bar {
  std::string label;  // under the bar ("12-31")
  double value = 0;
};

// One bar per entry, scaled to the largest (all zero: flat), with its value above it.
std::string bar_chart_svg(const std::string& title, const std::vector<Bar>& bars);
// A line through the points (oldest first), scaled to the largest, with the first and last
// labels under it.
std::string line_chart_svg(const std::string& title, const std::vector<double>& points, const std::string& first_label,
                           const std::string& last_label);
// The last `days` days up to today (UTC) from the storage's counts, zero days filled in.
std::vector<DayCounts> last_days(const std::vector<DayCounts>& counts, int64_t today, int days);
// "12-31" for a Unix day number.
std::string day_label(int64_t day);

}  // namespace jr::server

// SVG charts for the desk (see charts.h).
#include "server/desk/charts.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "server/base/text_fields.h"
#include "server/desk/desk_page.h"

namespace jr::server {

namespace {

// Builds the charts as SVG strings, piece by piece, in one fixed coordinate space of 320 by 150
// units. The margins leave a plot of 304 by 104 units, with the title above and the labels below.
// head opens the svg element and the two chart functions close it, scaling values to the largest
// one. Texts from callers pass through html_escape, and numbers through num or whole. last_days
// and day_label prepare the days and their labels, and nothing is kept between calls.
constexpr int kWidth = 320, kHeight = 150, kTop = 26, kBottom = 20, kSide = 8;

// Coordinates with one decimal, which keeps the SVG short: 43.4286 is written as "43.4".
std::string num(double v) {
  char out[32];
  std::snprintf(out, sizeof out, "%.1f", v);
  return out;
}

std::string whole(double v) {
  char out[32];
  std::snprintf(out, sizeof out, "%.0f", v);
  return out;
}

// Returns an element that is still open, so the caller must append "</svg>". The title appears
// twice, as the label for screen readers and as visible text, and is escaped in both places.
std::string head(const std::string& title) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
         std::to_string(kHeight) + "\" role=\"img\" aria-label=\"" + html_escape(title) +
         "\"><text x=\"8\" y=\"16\" font-size=\"12\" font-family=\"sans-serif\">" + html_escape(title) + "</text>";
}

}  // namespace

std::string bar_chart_svg(const std::string& title, const std::vector<Bar>& bars) {
  std::string out = head(title);
  double top = 0;
  // Starting from 0 keeps top at 0 when there are no bars or all are zero; the height below tests
  // for that instead of dividing by zero.
  for (const auto& b : bars) top = std::max(top, b.value);
  double plot_h = kHeight - kTop - kBottom;
  double slot = bars.empty() ? 0 : static_cast<double>(kWidth - 2 * kSide) / static_cast<double>(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    double h = top > 0 ? plot_h * bars[i].value / top : 0;
    // A bar takes the middle 70 % of its slot, with 15 % free on both sides. With 8 bars a slot is
    // 38 units, so the first bar starts at 13.7 and is 26.6 wide.
    double x = kSide + slot * static_cast<double>(i) + slot * 0.15, w = slot * 0.7;
    // SVG counts y downwards, so a taller bar starts at a smaller y. With values 5 and 10 the
    // heights are 52 and 104, and the bars start at 78 and 26.
    double y = kTop + plot_h - h;
    out += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
           "\" fill=\"#1f5f9a\"><title>" + html_escape(bars[i].label) + ": " + whole(bars[i].value) + "</title></rect>";
    out += "<text x=\"" + num(x + w / 2) + "\" y=\"" + num(y - 2) +
           "\" font-size=\"8\" text-anchor=\"middle\" font-family=\"sans-serif\">" + whole(bars[i].value) + "</text>";
    // The parity is taken from the last index so that the newest bar keeps its label: 14 bars
    // label the indexes 1, 3 and so on up to 13. Up to 8 bars all have room for one.
    if (i % 2 == (bars.size() - 1) % 2 || bars.size() <= 8)  // every other day, always the last
      out += "<text x=\"" + num(x + w / 2) + "\" y=\"" + std::to_string(kHeight - 6) +
             "\" font-size=\"8\" text-anchor=\"middle\" font-family=\"sans-serif\">" + html_escape(bars[i].label) +
             "</text>";
  }
  return out + "</svg>";
}

std::string line_chart_svg(const std::string& title, const std::vector<double>& points, const std::string& first_label,
                           const std::string& last_label) {
  std::string out = head(title);
  double top = 0;
  for (double p : points) top = std::max(top, p);
  double plot_h = kHeight - kTop - kBottom, plot_w = kWidth - 2 * kSide;
  out += "<line x1=\"" + std::to_string(kSide) + "\" y1=\"" + num(kTop + plot_h) + "\" x2=\"" +
         std::to_string(kWidth - kSide) + "\" y2=\"" + num(kTop + plot_h) + "\" stroke=\"#bbb\"/>";
  // With no points the polyline is left out, but the base line, the labels and "max 0" are still
  // drawn.
  if (!points.empty()) {
    out += "<polyline fill=\"none\" stroke=\"#a34a00\" stroke-width=\"2\" points=\"";
    for (size_t i = 0; i < points.size(); ++i) {
      // A single point sits at the left edge, since dividing by size - 1 would divide by zero.
      // Three points land at 8, 160 and 312.
      double x =
          kSide + (points.size() == 1 ? 0 : plot_w * static_cast<double>(i) / static_cast<double>(points.size() - 1));
      double y = kTop + plot_h - (top > 0 ? plot_h * points[i] / top : 0);
      out += (i ? " " : "") + num(x) + "," + num(y);
    }
    out += "\"/>";
  }
  out += "<text x=\"" + std::to_string(kWidth - kSide) + "\" y=\"" + std::to_string(kTop - 2) +
         "\" font-size=\"8\" text-anchor=\"end\" font-family=\"sans-serif\">max " + whole(top) + "</text>";
  out += "<text x=\"" + std::to_string(kSide) + "\" y=\"" + std::to_string(kHeight - 6) +
         "\" font-size=\"8\" font-family=\"sans-serif\">" + html_escape(first_label) + "</text>";
  out += "<text x=\"" + std::to_string(kWidth - kSide) + "\" y=\"" + std::to_string(kHeight - 6) +
         "\" font-size=\"8\" text-anchor=\"end\" font-family=\"sans-serif\">" + html_escape(last_label) + "</text>";
  return out + "</svg>";
}

std::vector<DayCounts> last_days(const std::vector<DayCounts>& counts, int64_t today, int days) {
  std::map<int64_t, DayCounts> by_day;
  // Should a day occur twice in counts, the later entry replaces the earlier one; they are not
  // added up.
  for (const auto& c : counts) by_day[c.day] = c;
  std::vector<DayCounts> out;
  // Both ends are included: today 100 with 3 days gives 98, 99 and 100. Zero days give an empty
  // list, and days outside the range are dropped.
  for (int64_t d = today - days + 1; d <= today; ++d) {
    DayCounts c = by_day.count(d) ? by_day[d] : DayCounts{};
    // A filled-in day starts from a default DayCounts, so its number has to be set here.
    c.day = d;
    out.push_back(c);
  }
  return out;
}

std::string day_label(int64_t day) {
  // A day number times 86400 seconds is that day's midnight in UTC: day 364 gives "12-31".
  return format_utc(day * 86400, "%m-%d");
}

}  // namespace jr::server

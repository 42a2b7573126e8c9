// The leaderboard window: the six rows in view placed on the home screen, the others hidden.
#include "app/browse/leaderboard_window.h"

#include <algorithm>
#include <cmath>

#include "app/core/grentu.h"

namespace jr::app {

namespace {
constexpr double kTrackTop = 180, kTrackLength = 230;
}  // namespace

int leaderboard_rows_above(double handle_y, int tellers) {
  if (tellers <= kWindowRows || !std::isfinite(handle_y)) return 0;
  const double s = std::floor((handle_y - kTrackTop) * (tellers - kWindowRows) / kTrackLength);
  return static_cast<int>(std::clamp(s, 0.0, static_cast<double>(tellers - kWindowRows)));
}

namespace {
const char* const kBlocks[] = {"container_main_user_picture_", "container_main_separator_",
                               "container_main_author_", "container_main_user_score_"};
}  // namespace

void grentu::hide_leaderboard_rows() {
  // Rows outside the window last placed are hidden already (the build shows rows 1 to 6 at
  // most, each placement only its six).
  for (int k = 1; k <= kWindowRows && leaderboard_rows_shown + k <= total_users; ++k)
    for (const char* b : kBlocks)
      if (auto* e = P.stage.find(b + std::to_string(leaderboard_rows_shown + k)))
        e->visible = false;
}

void grentu::show_leaderboard_window() {
  auto row = [this](const char* block, int j) { return P.stage.find(block + std::to_string(j)); };
  hide_leaderboard_rows();
  const int s = leaderboard_rows_above(c("button_users_drag_click").y, total_users);
  leaderboard_rows_shown = s;
  for (int k = 0; k < kWindowRows && s + 1 + k <= total_users; ++k) {
    const int r = s + 1 + k;
    const double dy = 45.0 * k;
    auto place = [&](const char* block, double y) {
      if (auto* e = row(block, r)) {
        e->y = y;
        e->visible = true;
      }
    };
    place("container_main_user_score_", 210 + dy);
    place("container_main_author_", 190 + dy);
    place("container_main_user_picture_", 195 + dy);
    if (k < kWindowRows - 1) place("container_main_separator_", 232 + dy);
  }
}

}  // namespace jr::app

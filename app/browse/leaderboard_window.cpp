// The leaderboard window: the six rows in view placed on the home screen, the others hidden.
#include "app/browse/leaderboard_window.h"

#include <algorithm>
#include <cmath>

#include "app/core/grentu.h"

namespace jr::app {

namespace {
// Turns the scroll handle's y into a count of skipped rows, then hides every row up to the user
// total before placing and showing those in the window. Hiding first clears rows left over from
// the previous position.
constexpr double kTrackTop = 180, kTrackLength = 230;
}  // namespace

int leaderboard_rows_above(double handle_y, int tellers) {
  if (tellers <= kWindowRows || !std::isfinite(handle_y)) return 0;
  // With 20 tellers and the handle at 300, 120 * 14 / 230 is about 7.3, so 7 rows are skipped and
  // rows 8 to 13 show.
  const double s = std::floor((handle_y - kTrackTop) * (tellers - kWindowRows) / kTrackLength);
  // Clamping before the cast keeps a handle beyond either track end at the first or last window.
  return static_cast<int>(std::clamp(s, 0.0, static_cast<double>(tellers - kWindowRows)));
}

void grentu::show_leaderboard_window() {
  auto row = [this](const char* block, int j) { return P.stage.find(block + std::to_string(j)); };
  const char* const blocks[] = {"container_main_user_picture_", "container_main_separator_",
                                "container_main_author_", "container_main_user_score_"};
  for (int j = 1; j <= total_users; ++j)
    for (const char* b : blocks)
      if (auto* e = row(b, j)) e->visible = false;
  const int s = leaderboard_rows_above(c("button_users_drag_click").y, total_users);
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

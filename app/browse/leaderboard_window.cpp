// The leaderboard window: the six rows in view placed on the home screen, the others hidden;
// the few row controls pass from row to row as the window moves.
#include "app/browse/leaderboard_window.h"

#include <algorithm>
#include <cmath>

#include "app/browse/score_band.h"
#include "app/browse/vote_count.h"
#include "app/core/grentu.h"

namespace jr::app {

namespace {
// Turns the scroll handle's y into the leaderboard rows on screen, reusing one small pool of
// controls. show_leaderboard_window hides the pool, converts the handle position to a count of
// rows above, moves the pool around that window and then places up to six rows. The pool's state
// is its first row and size; control names carry row numbers, so a move renames the controls, and
// refills them.
constexpr double kTrackTop = 180, kTrackLength = 230;
}  // namespace

int leaderboard_rows_above(double handle_y, int tellers) {
  // Keeps the clamp's upper bound positive and a NaN away from the int cast.
  if (tellers <= kWindowRows || !std::isfinite(handle_y)) return 0;
  // With 16 tellers and the handle at 295, 115 * 10 / 230 gives 5, so rows 6 to 11 show.
  const double s = std::floor((handle_y - kTrackTop) * (tellers - kWindowRows) / kTrackLength);
  return static_cast<int>(std::clamp(s, 0.0, static_cast<double>(tellers - kWindowRows)));
}

int leaderboard_pool_start(int rows_above, int tellers) {
  // The max keeps the clamp's bounds in order when there are fewer tellers than pool rows.
  const int last_first = std::max(1, tellers - kPoolRows + 1);
  return std::clamp(rows_above + 1 - kPoolMargin, 1, last_first);
}

int leaderboard_pool_row_replaced(int row, int old_first, int pool_rows) {
  if (pool_rows <= 0) return row;
  // The remainder can be negative in C++, hence the second step: row 2 with old_first 3 and 12
  // rows gives -1, then 11, so row 14 gives up its controls.
  const int k = ((row - old_first) % pool_rows + pool_rows) % pool_rows;
  return old_first + k;
}

void grentu::fill_leaderboard_row(int j) {
  const size_t r = static_cast<size_t>(j);
  if (j < 1 || r >= main_author_list.size()) return;
  const std::string n = std::to_string(j);
  if (auto* e = P.stage.find(kLeaderboardBlocks[0] + n)) dress_user_picture(*e, j);
  if (auto* e = P.stage.find(kLeaderboardBlocks[2] + n)) {
    e->text = n + ". " + std::string(main_author_list[r]);
    e->label_control = e->name;  // keyboard and screen readers name the row by its teller
  }
  if (auto* e = P.stage.find(kLeaderboardBlocks[3] + n)) {
    // Counts as the joke view reads them: 64 bits, exact up to 2^53 - 1.
    e->text =
        editions::teller_line(country, read_vote_count(main_user_counts_list[r]),
                              main_user_score_list[r], read_vote_count(main_user_votes_list[r]))
            .value_or("");
    const auto band =
        score_band(read_int(main_user_score_list[r]), read_vote_count(main_user_votes_list[r]));
    // The control may come from another row, so without a band the default colour must replace the
    // old one.
    e->text_color = band != ScoreBand::None ? band_colour(band) : platform::Control{}.text_color;
  }
  // A tap on the picture, the name or the score line lists the row's teller's jokes.
  for (int block : {0, 2, 3})
    wire_tap(kLeaderboardBlocks[block] + n, [this, r] {
      // The id is looked up at tap time, so the bound is checked then too.
      if (r < main_user_id_list.size()) onAuthorClick(std::string(main_user_id_list[r]));
    });
}

void grentu::move_leaderboard_pool(int rows_above) {
  const int pool = leaderboard_pool_rows;
  const int first = leaderboard_pool_start(rows_above, total_users);
  const int old_first = leaderboard_pool_first;
  if (pool <= 0 || first == old_first) return;
  for (int r = first; r < first + pool; ++r) {
    if (r >= old_first && r < old_first + pool) continue;  // held already
    // Consecutive rows fill each slot once, so this row is always one leaving the pool.
    const int o = leaderboard_pool_row_replaced(r, old_first, pool);
    for (const char* b : kLeaderboardBlocks) {
      // Taps are wired by control name, so the old name is unwired before the rename; the refill
      // wires the new one.
      unwire_tap(b + std::to_string(o));
      if (auto* e = P.stage.find(b + std::to_string(o))) e->visible = false;
      P.stage.rename(b + std::to_string(o), b + std::to_string(r));
    }
    fill_leaderboard_row(r);
  }
  leaderboard_pool_first = first;
}

void grentu::hide_leaderboard_rows() {
  // Only the pool's rows have controls.
  for (int r = leaderboard_pool_first; r < leaderboard_pool_first + leaderboard_pool_rows; ++r)
    for (const char* b : kLeaderboardBlocks)
      if (auto* e = P.stage.find(b + std::to_string(r))) e->visible = false;
}

void grentu::show_leaderboard_window() {
  auto row = [this](const char* block, int j) { return P.stage.find(block + std::to_string(j)); };
  hide_leaderboard_rows();
  const int s = leaderboard_rows_above(c("button_users_drag_click").y, total_users);
  // Must precede the placing below, which finds controls by their new row numbers.
  move_leaderboard_pool(s);
  // Holds the number of rows above the window, not of rows visible.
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
    // Separators stand between rows, so the sixth has none.
    if (k < kWindowRows - 1) place("container_main_separator_", 232 + dy);
  }
}

}  // namespace jr::app

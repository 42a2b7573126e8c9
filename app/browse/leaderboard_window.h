// Which tellers' rows the home screen shows: six at a time, chosen by the scroll handle's y on
// its track from 180 to 410; and the pool of rows around them that have controls.
#pragma once

namespace jr::app {

inline constexpr int kWindowRows = 6;
// The rows that have controls: the window and up to kPoolMargin rows on either side of it.
inline constexpr int kPoolMargin = 3;
inline constexpr int kPoolRows = kWindowRows + 2 * kPoolMargin;

// The four blocks of row controls, each named by its prefix and the row number (from 1).
inline constexpr const char* kLeaderboardBlocks[] = {
    "container_main_user_picture_", "container_main_separator_", "container_main_author_",
    "container_main_user_score_"};

// The number of rows above the window (the first row shown is this + 1): the top of the track
// shows rows 1 to 6, the bottom the last six; with six tellers or fewer, 0.
int leaderboard_rows_above(double handle_y, int tellers);

// The first row of the pool for a window with rows_above rows above it: the pool holds
// min(tellers, kPoolRows) rows, the window's six among them, a margin either side where there
// are rows for it.
int leaderboard_pool_start(int rows_above, int tellers);

// The row whose controls pass to row `row` when the pool moves from old_first to take it in:
// the old pool's row in the same slot (slots are rows modulo the pool size).
int leaderboard_pool_row_replaced(int row, int old_first, int pool_rows);

}  // namespace jr::app

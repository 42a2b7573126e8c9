// Which tellers' rows the home screen shows: six at a time, chosen by the scroll handle's y on
// its track from 180 to 410.
#pragma once

namespace jr::app {

inline constexpr int kWindowRows = 6;

// The number of rows above the window (the first row shown is this + 1): the top of the track
// shows rows 1 to 6, the bottom the last six; with six tellers or fewer, 0.
int leaderboard_rows_above(double handle_y, int tellers);

}  // namespace jr::app

// The scale bench's measure (see scale_measure.h).
#include "bench/app/scale_measure.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "app/protocol/reply.h"

namespace jr::bench {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Times the step together with the frame that shows its result, so work a step leaves to the
// drawing is counted too.
template <class Step>
double timed(ScaleDriver& d, Step&& step) {
  const auto t0 = Clock::now();
  step();
  d.frame();
  return ms_since(t0);
}

}  // namespace

// Expects the app on its home screen. The home memory is read before the reply is built, so that
// the text does not count in it. On false, *error says which step failed and the later figures
// stay unset.
bool measure_reply_and_drag(const ScaleCase& k, app::grentu& g, ScaleDriver& d, ScaleFigures& f,
                            std::string* error) {
  f.mem_home = d.memory_mb();
  std::string reply = joke_list_reply("access", k.jokes, k.tellers);
  size_t hits = 0;
  f.floor = floor_ms(reply, &hits);
  // Odd positions are heard, so the count rounds up: 5 jokes give 3, 1000 give 500. Another number
  // means the reply and the floor disagree on the layout.
  if (hits != static_cast<size_t>((k.jokes + 1) / 2)) {
    *error = "the floor found " + std::to_string(hits) + " heard jokes";
    return false;
  }
  f.reply = timed(d, [&] {
    // Handling is timed inside the step, so f.reply includes it; the difference is about the
    // frame's share.
    const auto h0 = Clock::now();
    // The text is moved away here, which is why the floor had to be measured before.
    g.on_reply(std::move(reply));  // as the app hands on the body it received
    f.handling = ms_since(h0);
  });
  f.mem_reply = d.memory_mb();
  if (g.total_bancuri != k.jokes || g.total_users != k.tellers) {
    *error = "the reply was not taken (" + std::to_string(g.total_bancuri) + " jokes, " +
             std::to_string(g.total_users) + " tellers)";
    return false;
  }
  // The leaderboard built again from the same reply (as an upload's answer does) and its frame.
  f.leaderboard = timed(d, [&] {
    // Works from the fields the controller kept from the access reply, so it has to come after
    // on_reply and before another reply replaces them.
    g.build_leaderboard_from_reply(app::ReplyReader(g.params_received), k.jokes, false);
  });
  if (g.total_users != k.tellers) {
    *error = "the leaderboard's rebuild has " + std::to_string(g.total_users) + " tellers";
    return false;
  }
  // Timed without a frame, unlike the steps around it.
  const auto k0 = Clock::now();
  g.keep_joke_list(app::ReplyReader(g.params_received));
  f.keep = ms_since(k0);
  // The leaderboard drag: a move down the track and its frame, averaged over 50 moves.
  g.users_startDragging();
  if (!g.drag_move) {
    *error = "the leaderboard took no drag";
    return false;
  }
  double total = 0;
  const int moves = 50;
  for (int m = 0; m < moves; ++m) {
    // y runs from 180 to 410 in 24 equal steps, then jumps back to 180 at m = 25, so the 50 moves
    // go down the track twice.
    const double y = 180 + 230.0 * (m % 25) / 24;
    total += timed(d, [&] {
      if (g.drag_move) g.drag_move(300, y);
    });
  }
  // The drag is ended before the view changes, so no handler stays active into the filter steps.
  if (g.drag_up) g.drag_up(300, 300);
  f.drag = total / moves;
  // Starts the move to the joke view; the caller has to let about a second of frames pass before
  // measure_filters_and_search.
  g.moveLeft();
  return true;
}

bool measure_filters_and_search(const ScaleCase& k, app::grentu& g, ScaleDriver& d, ScaleFigures& f,
                                std::string* error) {
  // One round of the four taps first: the first drawing of the filter buttons' looks is no
  // filter's cost.
  g.onEarClick();
  // Each filter is switched on and off again, so the timed taps below start from the full list.
  g.onEarPushedClick();
  g.onScoreClick();
  g.onScorePushedClick();
  d.frame();
  {
    const auto t0 = Clock::now();
    d.frame_alone();  // the joke view's frame alone: the taps' floor
    f.frame_alone = ms_since(t0);
  }
  f.ear_on = timed(d, [&] { g.onEarClick(); });
  // Has to be read while the filter is on; the next tap brings the full list back.
  const size_t not_heard = g.jokes.size();
  f.ear_off = timed(d, [&] { g.onEarPushedClick(); });
  f.best_on = timed(d, [&] { g.onScoreClick(); });
  f.best_off = timed(d, [&] { g.onScorePushedClick(); });
  f.mem_filters = d.memory_mb();
  // Of 5 jokes 3 are heard, so 2 must be left. The second test checks that the full list returned
  // once both filters were off.
  if (not_heard != static_cast<size_t>(k.jokes - (k.jokes + 1) / 2) ||
      g.jokes.size() != static_cast<size_t>(k.jokes)) {
    *error = "the not-heard filter left " + std::to_string(not_heard) + " of " +
             std::to_string(k.jokes) + " jokes";
    return false;
  }
  std::string search = joke_list_reply("search", k.jokes, 0);
  f.search = timed(d, [&] { g.on_reply(std::move(search)); });
  if (g.jokes.size() != static_cast<size_t>(k.jokes)) {
    *error = "the search reply left " + std::to_string(g.jokes.size()) + " jokes";
    return false;
  }
  // Both drivers report a peak, so this last reading covers all the steps before it and is the one
  // held against the memory goal.
  f.mem = d.memory_mb();
  return true;
}

// The slowest of the four taps stands for the filters, and a figure equal to its goal passes.
// Search, leaderboard build and keep list have no goal.
bool within_goals(const ScaleCase& k, const ScaleFigures& f) {
  const double worst_filter = std::max({f.ear_on, f.ear_off, f.best_on, f.best_off});
  return f.reply <= k.reply_goal && worst_filter <= k.filter_goal && f.drag <= k.drag_goal &&
         f.mem <= k.memory_goal;
}

// A missed goal only changes the closing words; it does not make the run fail. The floor is held
// to at least 0.001 ms so that the ratio never divides by zero: 30 ms over a floor of 0.5 prints
// 60x.
std::string figures_line(const ScaleCase& k, const ScaleFigures& f, const char* memory_name) {
  char line[1024];
  std::snprintf(
      line, sizeof line,
      "%-12s %7d %6d | reply->frame %8.1f ms (handling %7.1f; floor %6.2f, %5.0fx) | not heard "
      "on/off %7.1f %7.1f | best on/off %7.1f %7.1f (a frame alone %5.1f) | search %7.1f | "
      "leaderboard build %6.2f | keep list %6.1f | drag move+frame %6.2f | %s %6.1f MB (home "
      "%5.1f, reply %5.1f, "
      "filters %5.1f) | %s",
      k.name, k.jokes, k.tellers, f.reply, f.handling, f.floor, f.reply / std::max(f.floor, 1e-3),
      f.ear_on, f.ear_off, f.best_on, f.best_off, f.frame_alone, f.search, f.leaderboard, f.keep,
      f.drag, memory_name, f.mem, f.mem_home, f.mem_reply, f.mem_filters,
      within_goals(k, f) ? "within goals" : "OVER A GOAL");
  return line;
}

}  // namespace jr::bench

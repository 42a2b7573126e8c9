// The scale bench's measure, the same on the desktop and on the web: the steps on the app's
// controller, each timed with the frame it causes, the memory read by the platform's driver.
#pragma once

#include <string>

#include "app/core/grentu.h"
#include "bench/app/scale_cases.h"

namespace jr::bench {

// What a platform gives the measure.
class ScaleDriver {
 public:
  virtual ~ScaleDriver() = default;
  virtual void frame() = 0;        // draws what the step changed
  virtual void frame_alone() = 0;  // draws the whole stage though nothing changed
  virtual double memory_mb() = 0;  // peak RSS (desktop), wasm memory (web)
};

struct ScaleFigures {
  double floor = 0, reply = 0, handling = 0, leaderboard = 0, drag = 0, keep = 0;
  double frame_alone = 0, ear_on = 0, ear_off = 0, best_on = 0, best_off = 0, search = 0;
  double mem_home = 0, mem_reply = 0, mem_filters = 0, mem = 0;
};

// On the home screen: the access reply of the case to its frame, the leaderboard built again
// from it with its frame, the list kept again for a start without the network (its share of each
// access reply: the kept list's store saved, the kept sound files pruned), then 50 leaderboard drag
// moves with their frames; ends with the move onto the joke view (the caller lets its animation
// run). False with *error when a step did not do what it should.
bool measure_reply_and_drag(const ScaleCase& k, app::grentu& g, ScaleDriver& d, ScaleFigures& f,
                            std::string* error);
// On the joke view: the four filter taps (after one unmeasured round), a frame alone, and a
// search reply of the case's size to its frame.
bool measure_filters_and_search(const ScaleCase& k, app::grentu& g, ScaleDriver& d, ScaleFigures& f,
                                std::string* error);

bool within_goals(const ScaleCase& k, const ScaleFigures& f);
// The case's line of figures; memory_name says what memory_mb measured.
std::string figures_line(const ScaleCase& k, const ScaleFigures& f, const char* memory_name);

}  // namespace jr::bench

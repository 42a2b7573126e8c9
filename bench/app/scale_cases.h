// The scale bench's cases and what they are fed, shared by the desktop and the web runs: the
// cases with their goals, the joke-list reply of N jokes and T tellers, and the floor.
#pragma once

#include <string>

namespace jr::bench {

struct ScaleCase {
  const char* name;
  int jokes, tellers;
  // Goals in ms (0: none) and MB (peak RSS on the desktop, wasm memory on the web).
  double reply_goal, filter_goal, drag_goal, memory_goal;
};

inline constexpr ScaleCase kScaleCases[] = {
    {"1k", 1000, 100, 60, 16, 4, 55},
    {"10k", 10000, 100, 60, 16, 4, 55},
    {"100k", 100000, 100, 500, 100, 4, 120},
    {"10k-tellers", 1000, 10000, 60, 16, 4, 50},
};

// The case named so, null when there is none.
const ScaleCase* scale_case(const std::string& name);

// A joke-list reply in the real layout: ids 1000 + i, half of them heard (the odd i), a tenth
// voted, then `tellers` tellers. kind is "access" or "search".
std::string joke_list_reply(const char* kind, int n, int tellers);

// The floor, in ms: the reply's bytes split at "|" into views, and the heard ids put in a hash
// set and looked up once per joke. *hits counts the jokes found heard.
double floor_ms(const std::string& reply, size_t* hits);

}  // namespace jr::bench

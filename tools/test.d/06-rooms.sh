#!/usr/bin/env bash
# The controller's rooms: each feature folder of app/ writes only its own state; another
# feature reaches that state through a named operation of the owner. First the check itself on
# a small tree of every write form it must catch and every read it must leave alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture"/app/{core,red,blue}
cat >"$fixture/app/core/grentu.h" <<'H'
struct Measure { int level = 0; void add(int x); int peek() const; };
class grentu : public platform::InputHandler, public RedState, public BlueState {};
H
cat >"$fixture/app/red/red_state.h" <<'H'
struct RedState : Measure { int red_count = 0; std::vector<int> red_list, red_copy; };
H
cat >"$fixture/app/blue/blue_state.h" <<'H'
struct BlueState { std::string blue_name = "x"; int blue_run = 0; };
void fill(std::vector<int>& into, const std::vector<int>& from);
H
cat >"$fixture/app/red/red.cpp" <<'C'
void grentu::own() { red_count = 1; red_list.push_back(2); level += 3; add(4); }
C
cat >"$fixture/app/blue/blue.cpp" <<'C'
void grentu::reads() {
  if (red_count == 1 && red_list.size() > 0 && peek() >= 0) blue_run = red_count;
  int red_count = 2;                 // a local of the same name
  auto f = [red_count = red_count] { return red_count; };
  const auto& seen = red_list;       // a reading reference
  fill(red_copy, red_list);          // red_copy is handed to the writing parameter
  // red_count = 9; and "red_count = 9" are no code
}
void grentu::writes() {
  red_count = 3;
  ++red_count;
  red_list[0] += 1;
  red_list.clear();
  this->red_count--;
  level = 0;
}
void helper(grentu& g) { g.red_count = 4; auto& l = g.red_list; }
void grentu::choice() { fill(blue_run > 0 ? red_copy : red_list, red_copy); }
C
cat >"$fixture/expected" <<'E'
app/blue/blue.cpp:6: blue/ hands red_copy to fill, which writes it; app/red/ owns it (RedState)
app/blue/blue.cpp:10: blue/ writes red_count, which app/red/ owns (RedState)
app/blue/blue.cpp:11: blue/ writes red_count, which app/red/ owns (RedState)
app/blue/blue.cpp:12: blue/ writes red_list, which app/red/ owns (RedState)
app/blue/blue.cpp:13: blue/ writes red_list, which app/red/ owns (RedState)
app/blue/blue.cpp:14: blue/ writes red_count, which app/red/ owns (RedState)
app/blue/blue.cpp:15: blue/ writes level, which app/red/ owns (RedState)
app/blue/blue.cpp:17: blue/ binds a writing reference to red_list, which app/red/ owns (RedState)
app/blue/blue.cpp:17: blue/ writes red_count, which app/red/ owns (RedState)
app/blue/blue.cpp:18: blue/ hands red_list to fill, which writes it; app/red/ owns it (RedState)
E
if tools/check_rooms "$fixture" | grep -v '^tools/check_rooms:' | sort >"$fixture/found"; then
  echo "06-rooms: tools/check_rooms passed a tree with writes to another feature's state" >&2
  exit 1
fi
if ! diff -u <(sort "$fixture/expected") "$fixture/found"; then
  echo "06-rooms: tools/check_rooms reported other faults than the fixture's (diff above)" >&2
  exit 1
fi
tools/check_rooms

// What the app harnesses feed a started controller, one function per harness, shared by the
// libFuzzer programs, the corpus replays and the test that the kept app's reset is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/input/pointer_rules.h"
#include "started_app.h"

namespace jr::fuzz {

namespace detail {

using platform::SwipeDirection;

inline SwipeDirection direction(int k) {
  switch (k) {
    case 0:
      return SwipeDirection::Left;
    case 1:
      return SwipeDirection::Right;
    case 2:
      return SwipeDirection::Up;
    default:
      return SwipeDirection::Down;
  }
}

}  // namespace detail

// A mixed stream of the user's input and the server's replies through the shared pointer rules:
// each step is an opcode byte and its operands (touches anywhere on the stage or on a named
// control, strokes, keys and text, swipes, focus, the clock, invokes, deactivation, and replies
// to the oldest pending request or its failure); then the clock runs on while anything is due
// (3 s at most).
inline void play_app_events(StartedApp& s, const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  auto& rules = s.sim.pointer();
  auto& stage = s.sim.stage();
  double t = 0;
  int steps = 0;
  // The stage is 320 x 480; touches also fall a little outside it.
  auto x = [&] { return in.below(256) * 360.0 / 255.0 - 20; };
  auto y = [&] { return in.below(256) * 520.0 / 255.0 - 20; };
  auto control = [&]() -> std::string {
    const size_t n = stage.size();
    const size_t k = static_cast<size_t>(in.byte()) * 256 + in.byte();
    return n == 0 ? std::string() : stage.at(k % n).name;
  };
  while (!in.empty() && ++steps < 400) {
    t += 5 + in.below(200);
    switch (in.below(14)) {
      case 0:
        rules.pointer_down(x(), y(), t);
        break;
      case 1:
        rules.pointer_move(x(), y(), t);
        break;
      case 2:
        rules.pointer_up(x(), y(), t);
        break;
      case 3:
        rules.pointer_cancel();
        break;
      case 4:
        platform::tap_control(rules, stage, control(), t);
        break;
      case 5: {
        const double px = x(), py = y();
        platform::play_stroke(
            rules, platform::straight_stroke(px, py, x() - 160, y() - 240, t, 20 + in.below(400)));
        break;
      }
      case 6:
        rules.text_typed(in.text());
        break;
      case 7:
        rules.key(in.below(2) == 0 ? 8 : in.below(128));
        break;
      case 8:
        rules.arrow(detail::direction(in.below(4)));
        break;
      case 9:
        rules.focus(in.below(4) == 0 ? std::string() : control());
        break;
      case 10:
        s.sim.advance(in.below(256) * 20.0);
        break;
      case 11:
        if (in.below(2) == 0)
          s.app->on_invoke({in.text()});
        else
          s.app->on_deactivate();
        break;
      case 12:
        s.answer(in.text());
        break;
      default: {
        auto pending = s.sim.http().pending();
        if (!pending.empty()) s.sim.http().fail(pending.front()->id, "connection refused");
        break;
      }
    }
  }
  settle(s.sim, 3000);
}

// A run of server replies split at NUL bytes, each handed to on_reply (whatever its name and
// fields), the clock moved 50 ms after each so that the timers and tweens it starts run too.
inline void play_replies(StartedApp& s, const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  while (!in.empty()) {
    s.app->on_reply(in.until('\0'));
    s.sim.advance(50);
  }
}

}  // namespace jr::fuzz

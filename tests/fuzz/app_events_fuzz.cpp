// A mixed stream of the user's input and the server's replies through the shared pointer rules
// on a started controller: each step is an opcode byte and its operands (touches anywhere on
// the stage or on a named control, strokes, keys and text, swipes, focus, the clock, invokes,
// deactivation, and replies to the oldest pending request or its failure).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/input/pointer_rules.h"
#include "started_app.h"

namespace {

using jr::platform::SwipeDirection;

SwipeDirection direction(int k) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jr::fuzz::FuzzInput in(data, size);
  jr::fuzz::StartedApp s;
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
        jr::platform::tap_control(rules, stage, control(), t);
        break;
      case 5: {
        const double px = x(), py = y();
        jr::platform::play_stroke(rules, jr::platform::straight_stroke(px, py, x() - 160, y() - 240,
                                                                       t, 20 + in.below(400)));
        break;
      }
      case 6:
        rules.text_typed(in.text());
        break;
      case 7:
        rules.key(in.below(2) == 0 ? 8 : in.below(128));
        break;
      case 8:
        rules.arrow(direction(in.below(4)));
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
  s.sim.advance(3000);
  return 0;
}

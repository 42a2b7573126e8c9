// The controller started on the simulated platform and on the EN home screen (invoke, the
// 100 ms timer, an access reply with three jokes), its touches going through the shared pointer
// rules: what the app harnesses feed. A process starts it once and sets it back (KeptApp).
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "app/core/grentu.h"
#include "platform/sim/sim_platform.h"
#include "support/replies.h"

namespace jr::fuzz {

// The shipped layout and configuration, read and parsed once per process: each input's phone
// starts on copies of them.
inline sim::SimOptions shipped_once() {
  static const auto stage = platform::Stage::from_layout_file(JR_SOURCE_DIR "/assets/layout.json");
  static const auto config = platform::Config::from_file(JR_SOURCE_DIR "/assets/config.json");
  sim::SimOptions o;
  o.layout_stage = stage.get();
  o.config = &config;
  o.step_ms = 50;  // sound serviced on a 50 ms grid of the clock: a fifth of the turns
  return o;
}

struct StartedApp {
  sim::SimPlatform sim{shipped_once()};
  std::unique_ptr<app::grentu> app;

  StartedApp() {
    sim.store_backend().seed("main_stored_data", "country", std::string("EN"));
    sim.config().app = "MULTI";
    app = std::make_unique<app::grentu>(sim.platform());
    sim.pointer().set_handler(app.get());
    app->on_invoke({});
    sim.advance(100);
    answer(testing::access_reply(testing::jokes(3)));
  }
  ~StartedApp() { sim.pointer().set_handler(nullptr); }
  StartedApp(const StartedApp&) = delete;
  StartedApp& operator=(const StartedApp&) = delete;

  // Answers the oldest pending request with text; false when none is pending.
  bool answer(const std::string& text) {
    auto pending = sim.http().pending();
    if (pending.empty()) return false;
    sim.http().reply(pending.front()->id, text);
    return true;
  }
};

// The started app kept for a whole process: run() hands it to one input and then sets the
// phone and the controller back to the moment the app reached its home screen, so each input
// meets the app as a new start would, without the start's cost (building the controller, the
// edition, the access reply), and what an input made is freed within its own run.
class KeptApp {
 public:
  KeptApp() : saved_phone_(app_.sim.save()), saved_app_(app_.app->save_state()) {}

  template <class Input>
  void run(Input&& input) {
    struct SetBack {
      KeptApp& kept;
      ~SetBack() { kept.reset(); }
    } set_back{*this};
    input(app_);
  }

 private:
  void reset() {
    app_.sim.restore(saved_phone_);
    app_.app->restore_state(*saved_app_);
  }
  StartedApp app_;
  sim::SimPlatform::Saved saved_phone_;
  std::shared_ptr<const app::grentu::SavedState> saved_app_;
};

// Moves the clock on until nothing more is due (no running timer, no active frame callback, no
// sound playing), or by limit_ms at most.
inline void settle(sim::SimPlatform& sim, double limit_ms) {
  const double end = sim.now() + limit_ms;
  while (sim.now() < end) {
    const double next =
        sim.mixer().active_channels() > 0 ? sim.now() + 50 : sim.scheduler().next_due_ms();
    if (!(next <= end)) break;  // nothing due before the end (infinity: nothing at all)
    sim.advance(std::max(next - sim.now(), 1.0));
  }
}

}  // namespace jr::fuzz

// The controller started on the simulated platform and on the EN home screen (invoke, the
// 100 ms timer, an access reply with three jokes), its touches going through the shared pointer
// rules: what the app harnesses feed.
#pragma once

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

}  // namespace jr::fuzz

// The reply dispatcher on a started controller: the input is a run of server replies split at
// NUL bytes, each handed to on_reply (whatever its name and fields), the clock moved 50 ms after
// each so that the timers and tweens it starts run too.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "started_app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jr::fuzz::FuzzInput in(data, size);
  jr::fuzz::StartedApp s;
  while (!in.empty()) {
    s.app->on_reply(in.until('\0'));
    s.sim.advance(50);
  }
  return 0;
}

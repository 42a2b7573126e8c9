// The user's input and the server's replies on the started controller (app_inputs.h), which a
// process starts once and sets back after every input.
#include <cstddef>
#include <cstdint>

#include "app_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static jr::fuzz::KeptApp kept;
  kept.run([&](jr::fuzz::StartedApp& s) { jr::fuzz::play_app_events(s, data, size); });
  return 0;
}

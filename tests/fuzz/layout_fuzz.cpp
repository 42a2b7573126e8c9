// The layout loader on any text: a stage, or std::runtime_error naming the fault; nothing else.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/stage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto stage = jr::platform::Stage::from_layout_json(
        std::string_view(reinterpret_cast<const char*>(data), size));
    for (size_t i = 0; i < stage->size(); ++i) (void)stage->find(stage->at(i).name);
  } catch (const std::runtime_error&) {
  }
  return 0;
}

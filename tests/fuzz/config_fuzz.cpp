// The configuration loader on any text: a configuration, or std::runtime_error naming the fault.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto c = jr::platform::Config::from_json(
        std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [code, e] : c.editions) (void)c.edition(code);
  } catch (const std::runtime_error&) {
  }
  return 0;
}

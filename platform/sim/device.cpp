// The simulated phone: records what the app asked of it.
#include "platform/sim/device.h"

namespace jr::sim {

bool SimDevice::open_url(const std::string& url) {
  opened_.push_back(url);
  return can_open_;
}

}  // namespace jr::sim

// Wraps a callback that the platform (scheduler, tweens, mixer, stream) may run later, so that
// it does nothing once the controller it points into has been destroyed.
#pragma once

#include <memory>
#include <utility>

namespace jr::app {

template <class F>
auto while_alive(const std::shared_ptr<int>& alive, F f) {
  return [w = std::weak_ptr<int>(alive), f = std::move(f)](auto&&... args) mutable {
    if (!w.expired()) f(std::forward<decltype(args)>(args)...);
  };
}

}  // namespace jr::app

// The controller's one lifetime token (the rule is stated in platform/platform.h): guard() wraps
// a callback handed to the platform so that it does nothing once the token has ended, which the
// controller's destructor does first.
#pragma once

#include <memory>
#include <utility>

namespace jr::app {

class Lifetime {
 public:
  Lifetime() = default;
  // A token is who may still be called, not a value: a copy is a new live token of its own, and
  // assigning one leaves this token as it is (so a controller's state can be saved and put back,
  // grentu::save_state, without reviving or ending a callback).
  Lifetime(const Lifetime&) : Lifetime() {}
  Lifetime& operator=(const Lifetime&) { return *this; }

  // f wrapped: called with the same arguments while the token lives, a no-op afterwards.
  template <class F>
  auto guard(F f) const {
    return [w = std::weak_ptr<const int>(token_), f = std::move(f)](auto&&... args) mutable {
      if (!w.expired()) f(std::forward<decltype(args)>(args)...);
    };
  }
  // Ends the token: every guarded callback, handed out before or after, does nothing from now.
  void end() { token_.reset(); }
  bool ended() const { return token_ == nullptr; }

 private:
  std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

}  // namespace jr::app

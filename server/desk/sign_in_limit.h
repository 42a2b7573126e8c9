// Limits guessing of moderators' passwords: failed sign-ins are counted per client address and
// per moderator name; past either limit within the window every attempt is refused unchecked.
#pragma once

#include <cstdint>
#include <string>

#include "server/http/rate_limit.h"

namespace jr::server {

class SignInLimit {
 public:
  // Failures allowed per address and per name within window_s seconds.
  SignInLimit(int64_t per_address, int64_t per_name, int64_t window_s)
      : address_(per_address, window_s), name_(per_name, window_s) {}
  bool may_try(const std::string& address, const std::string& name, int64_t now) {
    return address_.under_limit(address, now) && name_.under_limit(name, now);
  }
  void failed(const std::string& address, const std::string& name, int64_t now) {
    address_.allow(address, now);
    name_.allow(name, now);
  }

 private:
  RateLimiter address_, name_;
};

}  // namespace jr::server

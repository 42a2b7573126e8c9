// A joke to add straight to a store in storage tests: an EN joke by teller 100, with the
// fields every published joke has.
#pragma once

#include <string>

#include "server/storage/storage.h"

namespace jr::server::test {

inline NewJoke en_joke(const std::string& title, JokeStatus status = JokeStatus::published) {
  NewJoke j;
  j.edition = "EN";
  j.title = title;
  j.teller_name = "Teller";
  j.teller_id = "100";
  j.rate = "1";
  j.background = "backgr_1";
  j.length_s = 3;
  j.status = status;
  return j;
}

}  // namespace jr::server::test

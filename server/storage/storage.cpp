// Names of the joke states as the database keeps them.
#include "server/storage/storage.h"

namespace jr::server {

const char* status_name(JokeStatus s) {
  switch (s) {
    case JokeStatus::published:
      return "published";
    case JokeStatus::pending:
      return "pending";
    case JokeStatus::hidden:
      return "hidden";
    case JokeStatus::rejected:
      return "rejected";
  }
  return "pending";
}

JokeStatus status_from(const std::string& name) {
  if (name == "published") return JokeStatus::published;
  if (name == "hidden") return JokeStatus::hidden;
  if (name == "rejected") return JokeStatus::rejected;
  return JokeStatus::pending;
}

}  // namespace jr::server

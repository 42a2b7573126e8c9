// Request names for logs and metrics (see request_command.h).
#include "server/metrics/request_command.h"

#include <array>
#include <string_view>

#include "server/base/editions.h"

namespace jr::server {

namespace {

// Reduces a request to one name from a small set, so that text sent by clients cannot create new
// metric labels. The request channel is tested first and named by its command; other paths go
// through prefix and suffix tests, where the first match wins.
const std::array<const char*, 19> kCommands = {
    "welcome",   "access",          "search",         "check_vote", "trimite",     "click_play", "click_report",
    "exit",      "click_start_rec", "click_stop_rec", "click_like", "click_share", "login",      "logout",
    "ad_opened", "ad_closed",       "ad_click",       "ad_failed",  "ad_reward"};

bool starts(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

}  // namespace

std::string request_command(const std::string& path, const std::string& params) {
  // "/<ed>/req.php": checked by hand, as this runs after every reply.
  if (path.size() == 11 && path[0] == '/' && path.compare(3, 8, "/req.php") == 0 &&
      is_edition_path(std::string_view(path).substr(1, 2))) {
    if (params.empty()) return "plain";
    // Without a '|' the whole of params is taken as the name.
    std::string name = params.substr(0, params.find('|'));
    for (const char* c : kCommands)
      if (name == c) return name;
    // An unlisted name such as "ad_x" becomes "ad_other" and is not passed through.
    if (starts(name, "ad_")) return "ad_other";
    return "other";
  }
  if (path == "/en.php") return "secure";
  if (path.find("/data/") != std::string::npos && path.size() > 4 && path.compare(path.size() - 4, 4, ".mp3") == 0)
    return "joke_audio";
  if (path == "/radio/live.mp3") return "radio";
  if (starts(path, "/graph/")) return "graph";
  if (starts(path, "/desk")) return "desk";
  if (starts(path, "/app")) return "web_app";
  if (path == "/metrics") return "metrics";
  if (starts(path, "/fb/")) return "fb";
  return "other";
}

}  // namespace jr::server

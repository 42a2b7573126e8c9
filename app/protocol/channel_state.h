// State of the request channel and of the replies: the pending command, the identity strings,
// the last reply's fields, the session number and the joke list.
#pragma once

#include <string>
#include <vector>

#include "app/protocol/joke_list.h"
#include "app/protocol/reply.h"

namespace jr::app {

inline constexpr const char* kNoIdentity = "0|0|0|0|0|0|0|0";

struct ChannelState {
  std::string params = "0";
  int flag_access = 0;  // 1 while an access request is due or under way: invokes wait for it
  std::string request_type = "NORMAL";
  std::string fb_response = kNoIdentity;
  std::string fb_response_login = kNoIdentity;
  std::string fb_response_secure = kNoIdentity;
  std::string fb_response_normal = kNoIdentity;

  // The last reply's fields: its bytes once, which the joke list's texts view too.
  ReplyFields params_received = {"0", "0", "0", "0", "0", "0"};
  int session_id = 0;
  std::string server_message = "0";
  std::vector<std::string> country_counts;
  std::vector<std::string> banc_id_played, banc_id_voted;

  // The joke list (its unfiltered `_temp` copy is the filters', in BrowseState).
  JokeColumns jokes;
};

}  // namespace jr::app

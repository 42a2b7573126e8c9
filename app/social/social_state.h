// State of publishing, votes, the Facebook login and the adverts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace jr::app {

struct PublishState {
  int banc_id_trimite = 0;
  int flag_anonym = 0;
  int flag_adwatch = 0;
};

struct FacebookUser {
  std::string id, name, first_name, last_name, email, gender;
};

struct SocialState {
  int flag_vote = 0;
  int flag_login = 0;
  int flag_reload_profile = 0;
  std::optional<std::string> accessToken;
  std::optional<FacebookUser> _user;
  uint64_t picLoader = 0;  // the teller picture's request while it loads
};

struct AdState {
  int flag_admob = 0;
  int flag_admob_move_down = 1;
  int admob_campaign = 0;
  int admob_counter = 0;
  int admob_counter_ref = 2;
  int admob_counter_set = 5;
  std::string admob_ad_type = "none";
  std::string admob_video_adunit = "none";
};

}  // namespace jr::app

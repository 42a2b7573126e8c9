// State of votes, the Facebook login and the adverts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/scheduler.h"

namespace jr::app {

struct FacebookUser {
  std::string id, name, first_name, last_name, email, gender;
};

// The access token of a login of this run with the app-scoped user id it belongs to. It lives
// in memory only and goes nowhere but into the secure identity string.
struct FacebookToken {
  std::string token, user_id;
};

// A leaderboard row's teller picture: its address while it loads, and its bytes once here.
struct TellerPicture {
  std::string url;
  std::shared_ptr<const std::vector<uint8_t>> data;
};

struct SocialState {
  int flag_vote = 0;
  int flag_login = 0;
  int flag_exit = 0;  // 1 while an advert is on screen: leaving the app then is no exit
  int flag_reload_profile = 0;
  std::optional<FacebookToken> accessToken;
  std::optional<FacebookUser> _user;
  uint64_t picLoader = 0;  // the teller picture's request while it loads
  // The leaderboard's pictures by row, asked for or arrived since the rows were built: the
  // holders are few and pass from row to row, the pictures stay with their rows.
  std::unordered_map<int, TellerPicture> users_pictures;

  // The joke each direction's unanswered "check_vote" was sent for: the answer names no joke,
  // and the user may have moved on before it comes.
  std::optional<double> vote_sent_plus, vote_sent_minus;
  std::string vote_held;  // "PLUS" or "MINUS": the button timer_vote releases
  // The web page the pending like fallback opens (each like press replaces it).
  std::string like_fallback_url;
};

class AdLink;  // app/social/ads.cpp: the ad SDK's listener and the 20 s reset timer

struct AdState {
  int flag_admob = 0;
  int flag_admob_move_down = 1;
  int flag_adwatch = 0;  // 1: the next publish press uploads without a video
  int admob_campaign = 0;
  int admob_counter = 0;
  int admob_counter_ref = 2;
  int admob_counter_set = 5;
  std::string admob_ad_type = "none";
  std::string admob_video_adunit = "none";
  std::shared_ptr<AdLink> ad_link;  // made by ads_init
};

}  // namespace jr::app

// Every command the app sends, one function each, so no feature builds command text by hand.
// A command is its name followed by its fields, each preceded by "|".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace jr::app::cmd {

std::string build(std::string_view name, const std::vector<std::string>& fields);

std::string welcome();  // "welcome|"
std::string access(std::string_view source, std::string_view locale);
std::string exit();
std::string click_play(double banc_id, std::string_view title);
std::string click_play_radio();  // "click_play|0|"
std::string search_all();        // "search|"
std::string search_text(std::string_view text);
std::string search_teller(std::string_view teller_user_id_or_all);  // "search||ID"
std::string click_start_rec();
std::string click_stop_rec();
std::string check_vote(std::string_view plus_or_minus, double banc_id, int session_id);
std::string click_report(double banc_id, std::string_view title);
std::string click_like(std::string_view country_or_banc_id);
std::string click_share(double banc_id);
std::string login(std::string_view country);
std::string logout();
std::string ad_opened(std::string_view ad_type);
std::string ad_closed(std::string_view ad_type);
std::string ad_click(std::string_view ad_type);
std::string ad_failed_rewarded(int code, std::string_view message);
std::string ad_failed_interstitial();
std::string ad_reward(std::string_view ad_type);

struct TrimiteFields {
  int banc_id_trimite = 0;
  std::string title;
  std::string background;  // the chosen loop, e.g. "backgr_2"
  double rate_times_two = 1;
  int length_seconds = 0;  // rounded up
  std::string locale, country;
  int activity_avg = 0;
  std::string platform;
  std::string main_session_id;  // as a number, "NaN" when absent
  std::string fb_response;
};
std::string trimite(const TrimiteFields& f);

}  // namespace jr::app::cmd

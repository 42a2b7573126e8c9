// Command texts of the request channel.
#include "app/protocol/commands.h"

#include "app/protocol/reply.h"

namespace jr::app::cmd {

// Builds the text of each request: a command name, then its fields in a fixed order, each with a
// '|' in front. The other functions only choose the name and the fields and turn numbers into
// text; send_command takes the result as params. An empty field still adds its bar, so {""} gives
// "welcome|", while a command without fields is the bare name.
std::string build(std::string_view name, const std::vector<std::string>& fields) {
  std::string out(name);
  for (const auto& f : fields) {
    out += '|';
    out += f;
  }
  return out;
}

std::string welcome() {
  return build("welcome", {""});
}
// call_php recognises this command by the prefix "access|" and opens the offline list when it
// fails, so name and bar must stay as they are.
std::string access(std::string_view source, std::string_view locale) {
  return build("access", {std::string(source), std::string(locale)});
}
std::string exit() {
  return "exit";
}
std::string click_play(double banc_id, std::string_view title) {
  return build("click_play", {number_text(banc_id), std::string(title)});
}
// Id 0 and an empty title keep the field count of click_play: "click_play|0|".
std::string click_play_radio() {
  return build("click_play", {"0", ""});
}
std::string search_all() {
  return build("search", {""});
}
std::string search_text(std::string_view text) {
  return build("search", {std::string(text)});
}
// The empty first field holds the place of the search text, so the teller comes second: "search||"
// and then the name.
std::string search_teller(std::string_view who) {
  return build("search", {"", std::string(who)});
}
std::string click_start_rec() {
  return "click_start_rec";
}
std::string click_stop_rec() {
  return "click_stop_rec";
}
std::string check_vote(std::string_view kind, double banc_id, int session_id) {
  return build("check_vote", {std::string(kind), number_text(banc_id), std::to_string(session_id)});
}
std::string click_report(double banc_id, std::string_view title) {
  return build("click_report", {number_text(banc_id), std::string(title)});
}
std::string click_like(std::string_view what) {
  return build("click_like", {std::string(what)});
}
std::string click_share(double banc_id) {
  return build("click_share", {number_text(banc_id)});
}
std::string login(std::string_view country) {
  return build("login", {std::string(country)});
}
std::string logout() {
  return "logout";
}
std::string ad_opened(std::string_view t) {
  return build("ad_opened", {std::string(t)});
}
std::string ad_closed(std::string_view t) {
  return build("ad_closed", {std::string(t)});
}
std::string ad_click(std::string_view t) {
  return build("ad_click", {std::string(t)});
}
// The kind comes first, as in ad_failed_interstitial, but only this form adds code and message:
// "ad_failed|rew|3|" and the message.
std::string ad_failed_rewarded(int code, std::string_view message) {
  return build("ad_failed", {"rew", std::to_string(code), std::string(message)});
}
std::string ad_failed_interstitial() {
  return build("ad_failed", {"int"});
}
std::string ad_reward(std::string_view t) {
  return build("ad_reward", {std::string(t)});
}

// fb_response stays last because an identity such as kNoIdentity has bars of its own: its eight
// values follow the ten fields before it without shifting them.
std::string trimite(const TrimiteFields& f) {
  return build("trimite", {std::to_string(f.banc_id_trimite), f.title, f.background,
                           number_text(f.rate_times_two), std::to_string(f.length_seconds),
                           f.locale, f.country, std::to_string(f.activity_avg), f.platform,
                           f.main_session_id, f.fb_response});
}

}  // namespace jr::app::cmd

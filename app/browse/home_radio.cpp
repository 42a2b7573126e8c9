// The home screen (position 0) built over the joke view and taken down again, and the live
// radio of the Romanian editions, which stops whenever all sound stops.
#include "app/core/colours.h"
#include "app/core/grentu.h"
#include "app/editions/edition_table.h"
#include "app/protocol/commands.h"

namespace jr::app {

namespace {
constexpr const char* kLeaderboardTitle = "container_main_users_title";
const char* const kScoreBars[] = {"banc_score_green", "banc_score_yellow", "banc_score_red"};

bool has_radio(const std::string& country) {
  return country == "RO" || country == "RO_KZ";
}

// The two-line listen-all labels sit a little higher.
double listen_all_y(const std::string& country) {
  return (country == "FR" || country == "IT" || country == "SP") ? 118 : 124;
}
}  // namespace

void grentu::showRadio() {
  // The header down; the home screen's buttons.
  c("header").y = 90;
  hide("footer_off");
  for (const char* n : {"footer_off_main", "button_like_radio", "button_share_radio",
                        "button_listen_one", "button_users_drag", "users_bar"})
    show(n);
  // The menu button and the radio's buttons in their places.
  c("button_menu").x = -5;
  c("button_menu").y = 4;
  hide("button_play_radio");
  hide("button_stop_radio");
  c("footer_off_main").y = 460;
  c("button_like_radio").x = 37;
  c("button_like_radio").y = 3;
  c("button_share_radio").x = 64;
  c("button_share_radio").y = 3;
  // Every way onto the home screen stopped all sound before: the radio is offered stopped.
  if (has_radio(country)) {
    c("button_play_radio").x = 152;
    c("button_play_radio").y = 44;
    c("button_stop_radio").x = 150;
    c("button_stop_radio").y = 44;
    show("button_play_radio");
  }
  // The listen-all button.
  auto& label = c("text_button_listen_one");
  label.text_color = kWhite;
  label.x = 212;
  c("button_listen_one").x = 210;
  c("button_listen_one").y = 124;
  // The edition's picture, listen-all label and search placeholder.
  if (const auto* e = editions_table::find(country))
    show("background_radio_" + std::string(e->suffix));
  set_msg("text_button_listen_one", editions::Msg::AllJokes);
  label.y = listen_all_y(country);
  set_msg("text_search", editions::Msg::SearchJokeJoker);
  // The logo and the leaderboard arrow, centred.
  const double w = P.stage.width();
  auto& logo = c("logo");
  logo.x = (w - logo.width * logo.scale_x) / 2 - 90;
  logo.y = 143;
  auto& arrow = c("main_author_arrow");
  arrow.x = (w - arrow.width * arrow.scale_x) / 2;
  arrow.y = 445;
  // No filters on the home screen.
  for (const char* n : {"button_score", "button_ear", "button_score_click", "button_ear_click"})
    hide(n);
  // The leaderboard (nothing until the first one is built).
  show("logo");
  show("main_author_arrow");
  if (auto* title = P.stage.find(kLeaderboardTitle)) title->visible = true;
  show_leaderboard_window();
  load_users_pictures();
  // The joke view goes.
  show_joke_view_group(false);
}

void grentu::hideRadio() {
  // Every sound stops, the live radio included.
  stop_all_sound();
  // The header back up; the joke view's footer.
  c("header").y = 0;
  if (flag_footer == 0) show("footer_off");
  hide("footer_off_main");
  // The home screen's buttons go.
  for (const char* n : {"button_like_radio", "button_share_radio", "button_play_radio",
                        "button_stop_radio", "button_listen_one"})
    hide(n);
  // With the menu open the home picture stays as its backdrop.
  if (!menu_open()) {
    for (const auto& e : editions_table::all()) hide("background_radio_" + std::string(e.suffix));
  }
  // The filter buttons and the menu button of the joke view.
  show("button_score");
  show("button_ear");
  c("button_menu").x = -6;
  // The logo and the leaderboard go.
  for (const char* n :
       {"logo", "main_author_arrow", "button_users_drag", "button_users_drag_click", "users_bar"})
    hide(n);
  if (auto* title = P.stage.find(kLeaderboardTitle)) title->visible = false;
  hide_leaderboard_rows();
  // The score bars are updateBanc's to decide.
  if (flag_footer == 0) {
    for (const auto& n : joke_view_group()) {
      bool bar = false;
      for (const char* b : kScoreBars) bar = bar || n == b;
      if (!bar) show(n);
    }
  }
  // The pressed and passing looks go.
  for (const char* n : {"button_pause", "button_play_mouseover", "button_pause_mouseover",
                        "button_vote_plus_click", "button_vote_minus_click", "button_report"})
    hide(n);
}

void grentu::play_radio() {
  send_command(cmd::click_play_radio());
  if (channel_radio != 0) P.mixer.stop(channel_radio);  // never two streams at once
  const int run = ++radio_run;
  // Only the stream of this start may report back; a stop in between makes it stale.
  auto failed = lifetime.guard([this, run](const std::string&) {
    if (run != radio_run) return;
    channel_radio = 0;
    set_msg("info", editions::Msg::UpsAPicatRadioul);
    info_line(InfoLine::Middle);
    hide("button_stop_radio");
    show("button_play_radio");
  });
  auto source = P.streams.open(radio_link, failed);
  P.mixer.set_on_stop_all(lifetime.guard([this] { on_radio_stopped(); }));
  if (source) {
    channel_radio = P.mixer.play_source(std::move(source), platform::SoundTransform{1, 0},
                                        lifetime.guard([this, run] {
                                          // The stream ran out: offer it again.
                                          if (run != radio_run || channel_radio == 0) return;
                                          channel_radio = 0;
                                          hide("button_stop_radio");
                                          show("button_play_radio");
                                        }));
  }
  show("button_stop_radio");
  hide("button_play_radio");
}

void grentu::stop_radio() {
  stop_all_sound();
  show("button_play_radio");
  hide("button_stop_radio");
}

void grentu::stop_all_sound() {
  P.mixer.stop_all();
  on_radio_stopped();
}

void grentu::on_radio_stopped() {
  channel_radio = 0;
  ++radio_run;
}

void grentu::set_radio_link(const std::string& link) {
  radio_link = link;
}

void grentu::open_home_screen(bool with_radio) {
  allow_vertical_moves();
  banc_temp_id = 0;
  if (with_radio)
    showRadio();
  else
    hideRadio();
}

}  // namespace jr::app

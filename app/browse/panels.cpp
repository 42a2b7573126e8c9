// The record panel sliding up over the joke view and back down, and the resting positions
// every slide and panel move starts from.
#include <algorithm>

#include "app/browse/panel_table.h"
#include "app/core/colours.h"
#include "app/core/grentu.h"
#include "app/editions/edition_table.h"

namespace jr::app {

namespace {

const char* const kVoteControls[] = {"button_vote_minus", "button_vote_plus", "text_vote_minus",
                                     "text_vote_plus"};
const char* const kRecordButton[] = {"button_record", "text_button_record", "button_record_click"};
}  // namespace

void grentu::init_postions() {
  init_pos.clear();
  for (size_t i = 0; i < P.stage.size(); ++i) init_pos.push_back(P.stage.at(i).x);
  init_pos_vert.clear();
  for (std::string_view n : panel_rest_controls()) {
    const auto* ctl = P.stage.find(n);
    init_pos_vert.push_back(ctl ? ctl->y : 0);
  }
}

double grentu::init_pos_vert_of(std::string_view control) const {
  const std::string_view rest = panel_rest_of(control);
  const auto names = panel_rest_controls();
  const auto it = std::find(names.begin(), names.end(), rest);
  const size_t i = static_cast<size_t>(it - names.begin());
  if (it != names.end() && i < init_pos_vert.size()) return init_pos_vert[i];
  const auto* ctl = P.stage.find(control);
  return ctl ? ctl->y : 0;
}

void grentu::moveUp() {
  // The first open of the run: the next close offers one advert.
  note_panel_opened();
  // The shown joke again, from its start.
  updateBanc();
  // The panel is open; no vertical move until its slide ends.
  set_info("");
  flag_footer = 1;
  flag_vertical_up = 0;
  flag_vertical_down = 0;
  info_line(InfoLine::PanelOpen);
  // The light cover behind the panel.
  auto& cover = c("grey_cover");
  cover.has_tint = true;
  cover.tint = kWhite;
  // No votes over the panel.
  for (const char* n : kVoteControls) hide(n);
  // Over the home screen its upper part stays in view above the panel.
  if (banc_temp_id == 0) {
    hideRadio();
    hide("txt_banc_id");
    show("button_listen_one");
    if (const auto* e = editions_table::find(country))
      show("background_radio_" + std::string(e->suffix));
    if (country == "RO_KZ" || country == "RO") show("button_play_radio");
    show("button_like_radio");
    show("button_share_radio");
    hide("button_ear");
    hide("button_score");
  }
  // The cover shows; the joke view goes.
  cover.alpha = 0.9;
  hide("footer_off");
  show_joke_view_group(false);
  // The record button moves aside when a take can be played.
  const double record_x = c("button_play_live").visible ? 197 : 128;
  for (const char* n : kRecordButton) c(n).x = record_x;
  c("button_record_click").y = 207;
  // Logged in, the send button stands alone in the middle.
  if (flag_login == 0) {
    c("button_trimite").x = 173;
    c("button_trimite_click").x = 173;
    c("text_button_trimite").x = 179;
  } else {
    for (const char* n : {"button_trimite", "button_trimite_click", "text_button_trimite"}) {
      auto& b = c(n);
      b.x = (P.stage.width() - b.width * b.scale_x) / 2;
    }
  }
  // The opening moves; a down swipe may close the panel once they are done.
  const int run = ++panel_run;
  const auto moves = panel_open_moves([this](std::string_view n) { return init_pos_vert_of(n); });
  for (size_t i = 0; i < moves.size(); ++i) {
    const auto& m = moves[i];
    std::function<void()> done;
    if (i + 1 == moves.size()) {
      done = lifetime.guard([this, run] {
        if (run != panel_run) return;  // a later open or close has taken over
        flag_vertical_down = 1;
        if (!nowRecording) {
          show("grey_cover");
          c("grey_cover").y = -426;  // whitens the screen above the panel; a tap closes it
        }
      });
    }
    P.tweens.start(std::string(m.control), platform::Property::Y, m.from, m.to, m.duration_s,
                   m.ease, std::move(done));
  }
}

void grentu::moveDown() {
  // The first close after the first open offers one advert; later closes do not.
  offer_panel_close_advert();
  // The panel is closed; no vertical move until its slide ends.
  flag_footer = 0;
  flag_vertical_up = 0;
  flag_vertical_down = 0;
  // The cover goes; the info line's colour without the panel.
  hide("grey_cover");
  c("grey_cover").y = -16;
  info_line(InfoLine::PanelClosed);
  show("footer_off");
  show_joke_view_group(true);
  // The home screen or the joke view comes back.
  if (banc_temp_id == 0) {
    showRadio();
    show("txt_banc_id");
  }
  // No pressed vote button.
  hide("button_vote_plus_click");
  hide("button_vote_minus_click");
  // The shown joke again, from its start.
  updateBanc();
  // The record button back to its place in the footer.
  for (const char* n : kRecordButton) c(n).x = 226;
  c("button_record_click").y = 475;
  // The closing moves; an up swipe may open the panel again once they are done.
  const int run = ++panel_run;
  const auto moves = panel_close_moves([this](std::string_view n) { return init_pos_vert_of(n); });
  for (size_t i = 0; i < moves.size(); ++i) {
    const auto& m = moves[i];
    std::function<void()> done;
    if (i + 1 == moves.size()) {
      done = lifetime.guard([this, run] {
        if (run == panel_run) flag_vertical_up = 1;
      });
    }
    P.tweens.start(std::string(m.control), platform::Property::Y, m.from, m.to, m.duration_s,
                   m.ease, std::move(done));
  }
  // A preview still playing stops as if its stop button had been released.
  if (flag_play_live == 0) on_lift("button_play_live_click");
}

void grentu::hold_footer(bool held) {
  flag_footer = held ? 1 : 0;
}

}  // namespace jr::app

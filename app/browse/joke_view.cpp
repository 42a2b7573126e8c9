// updateBanc: brings the joke view into line with the position banc_temp_id, in a fixed order
// (counter, sound and player reset, fields, screen by position, go-to label, votes).
#include "app/core/colours.h"
#include "app/core/grentu.h"
#include "app/protocol/reply.h"

namespace jr::app {

namespace {
constexpr double kSeekStartX = 33;
}  // namespace

void grentu::updateBanc() {
  const int p = banc_temp_id;
  auto& store = stored_data();

  // 1. Counter.
  if (auto t = editions::joke_n_of_m(country, p, total_bancuri)) set_text("txt_banc_id", *t);

  // 2. Sound, and a download still running for the joke we leave.
  stop_all_sound();
  cancel_joke_download();

  // 3. Player reset; the next play of this joke is reported and counted again.
  reset_player();

  // 4. No vote of this view yet.
  set_info("");
  allow_vote_again();

  // 5. The shown joke's id; at position 0 there is none and the id is no number.
  const JokeRecord r = jokes.record(static_cast<size_t>(p > 0 ? p : 0));
  banc_id = read_real(r.id);
  banc_rank = read_real(r.rank);
  store.set("banc_id_actual", banc_id);
  store.save();

  // 6. Joke fields, the teller's picture, the post and the language flag.
  render_joke_fields(r, p, total_bancuri);
  if (p >= 1) load_user_profile();
  fb_post_id = r.fb_post;
  flag_porcusor = read_int(r.flag_porcusor);

  // 7. Strong language.
  if (flag_porcusor == 1) set_msg("info", editions::Msg::JokeContainsStrongLanguage);

  // 8. The two-tap report starts over for every joke; no vote login offered.
  hide("button_report");
  show("button_report_inactive");
  show("text_button_report");
  c("text_button_report").text_color = kReportGrey;
  hide("button_fblogin_vot");
  P.scheduler.stop(timer_vote);

  // 9. Home screen or joke view.
  if (p == 0) {
    showRadio();
  } else {
    show("button_sageata_left");
    show("button_sageata_right");
    hideRadio();
    auto& label = c("text_button_listen_one");
    if (p == 1) {
      // From the first joke the left arrow leads home.
      label.x = 38;
      label.y = 50;
      set_msg("text_button_listen_one", editions::Msg::Home);
    } else {
      label.text = "";
    }
  }

  // 10. The go-to label names the far end of the half the position lies in.
  if (p <= total_bancuri / 2) {
    set_msg("text_sort", editions::Msg::GoToLast);
    store.set("sort_option", std::string("asc"));
  } else {
    set_msg("text_sort", editions::Msg::GoToFirst);
    store.set("sort_option", std::string("desc"));
    if (p == total_bancuri) hide("button_sageata_right");
  }
  store.save();

  // 11, 12. Score and vote controls.
  render_score();
  update_vote_controls();

  // 13. Seek knob back to the start of the track.
  c("player_actual").x = kSeekStartX;

  // 14. Under the open record panel the joke changes without showing.
  if (flag_footer == 1) {
    hide("footer_off");
    show_joke_view_group(false);
  }

  // Without the network: a joke not kept here says it needs the network.
  note_offline_joke();
}

}  // namespace jr::app

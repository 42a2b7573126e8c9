// Construction of the controller: the start-up sequence, in its order. Nothing is sent and no
// edition is chosen here; the first invoke does that.
#include <stdexcept>

#include "app/core/grentu.h"

namespace jr::app {

namespace {
const char* const kNoTouch[] = {"text_ascultari",
                                "player_track",
                                "progressBar",
                                "player_actual",
                                "info",
                                "text_button_play_live",
                                "text_button_record",
                                "text_stii_banc",
                                "text_intreaga_tara",
                                "text_sort",
                                "text_ear_menu",
                                "text_score_menu",
                                "text_like_page_menu",
                                "text_button_report",
                                "text_button_like",
                                "text_button_share",
                                "text_button_trimite",
                                "text_vote_minus",
                                "text_vote_plus",
                                "text_alege_fundal",
                                "text_potriveste_vocea",
                                "text_button_listen_one"};

const char* const kStartHidden[] = {"button_pause",
                                    "button_play_mouseover",
                                    "button_pause_mouseover",
                                    "button_fblogout",
                                    "button_users_drag_click",
                                    "sound_monitor",
                                    "grey_cover",
                                    "text_button_play_live",
                                    "button_record_click",
                                    "button_play_live",
                                    "button_play_live_click",
                                    "button_stop_radio",
                                    "button_trimite_click",
                                    "button_vote_plus_click",
                                    "button_vote_minus_click",
                                    "button_report",
                                    "button_sageata_left",
                                    "button_sageata_left_click",
                                    "button_sageata_right_click",
                                    "button_slider_click",
                                    "button_fblogin_vot",
                                    "button_vote_minus",
                                    "button_vote_plus",
                                    "text_vote_minus",
                                    "text_vote_plus",
                                    "text_intreaga_tara"};
}  // namespace

grentu::grentu(platform::Platform& p) : P(p) {
  const auto& cfg = P.config;
  app = cfg.app;
  platform = cfg.platform;
  version = cfg.version;
  set_default_address();
  set_radio_link(cfg.radio_stream);

  // Timers created with the controller.
  auto& s = P.scheduler;
  const auto& L = lifetime;
  timer_skip = s.create_timer(
      10000, 1, [] {}, L.guard([this] { flag_skip = 0; }));
  timer_like = s.create_timer(
      200, 1, [] {}, L.guard([this] { on_like_timer(); }));
  timer_vote = s.create_timer(
      1000, 1, [] {}, L.guard([this] { on_vote_timer(); }));
  timer_backgr = s.create_timer(50, 17, L.guard([this] { lowerBackgrVol(); }),
                                L.guard([this] { on_backgr_faded(); }));
  timer_speed_check = s.create_timer(1000, 500, L.guard([this] { on_speed_check_tick(); }));

  // 1. Rendering quality, keep awake, keep running in the background.
  P.device.set_render_quality("medium");
  P.device.set_keep_awake(true);
  P.device.set_run_in_background(true);
  // 2. Invoke and deactivate reach onInvoke / onExit through on_invoke / on_deactivate.
  // 3. Empty the message field.
  set_info("");
  // 4. Touch-through controls and the hand-pointer pieces.
  for (const char* n : kNoTouch) c(n).takes_touches = false;
  for (const char* n : {"hitbar", "button_slider_square", "button_users_drag"})
    c(n).hand_pointer = true;
  for (const char* n : {"hitbar", "button_slider_square"}) c(n).touch_children = false;
  // 5. Controls that start hidden, and the empty bars.
  for (const char* n : kStartHidden) hide(n);
  c("progressBar").scale_x = 0;
  c("sound_monitor").scale_x = 0;
  c("grey_cover").x = -55;
  // 6. Input rules of the title and search fields.
  for (const char* n : {"text_input_title", "text_search"}) {
    c(n).allowed = kAllowedTextChars;
    c(n).max_chars = kMaxTextChars;
  }
  // 7. Touch, key and focus handlers.
  wire_handlers();
  // 8. Resting positions for the slides and panel moves.
  init_postions();
  // 9. Every swipe goes to onSwipe (on_swipe below).
  // 10. Ad SDK, 11. Facebook SDK.
  ads_init();
  fb_init();
  load_loops();
}

// The lifetime rule (platform/platform.h): the token ends first, so that nothing handed out runs
// from here on; then whatever the controller can name is cancelled.
grentu::~grentu() {
  lifetime.end();
  for (auto id : {timer_skip, timer_like, timer_vote, timer_backgr, timer_speed_check, timer_slide,
                  title_move_timer})
    P.scheduler.destroy(id);
  if (progress_frame != 0) P.scheduler.remove_frame(progress_frame);
  for (auto id : {sound_download, picLoader})
    if (id != 0) P.http.cancel(id);
  if (usersTween != 0) P.tweens.stop(usersTween);
  for (auto id : {channel_voice, channel_backgr, channel_radio})
    if (id != 0) P.mixer.stop(id);
  P.mixer.set_on_stop_all({});
  if (nowRecording) P.mic.stop();
}

platform::ControllerFactory controller_factory() {
  return [](platform::Platform& p) -> std::unique_ptr<platform::InputHandler> {
    return std::make_unique<grentu>(p);
  };
}

}  // namespace jr::app

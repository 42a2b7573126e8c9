// The controller: the one object that owns every control, state field, loop and store of the
// app, and whose member functions are the app's operations. This header is the table of
// contents; each operation is defined in its feature's folder (named at each group).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/audio/audio_state.h"
#include "app/browse/browse_state.h"
#include "app/core/colours.h"
#include "app/core/core_state.h"
#include "app/core/info_line.h"
#include "app/editions/edition_state.h"
#include "app/protocol/channel_state.h"
#include "app/protocol/reply.h"
#include "app/publish/publish_state.h"
#include "app/publish/upload_outcome.h"
#include "app/social/social_state.h"
#include "editions/catalogue.h"
#include "platform/audio/mp3_decoder.h"
#include "platform/input/input.h"
#include "platform/platform.h"

namespace jr::app {

class grentu : public platform::InputHandler,
               public CoreState,
               public EditionState,
               public ChannelState,
               public BrowseState,
               public PlaybackState,
               public RecordingState,
               public PreviewState,
               public PublishState,
               public SocialState,
               public AdState {
 public:
  // Start-up: wires every handler, records rest positions, starts the SDKs; sends nothing.
  explicit grentu(platform::Platform& p);  // app/core/startup.cpp
  ~grentu() override;
  grentu(const grentu&) = delete;
  grentu& operator=(const grentu&) = delete;

  // ---- Lifecycle (app/core/lifecycle.cpp)
  void onInvoke(const std::vector<std::string>& args);
  void onExit();
  void skip_access_10();
  void forget_invoke_link();  // the link the app was opened with is used up

  // ---- Stores (app/core/stores.cpp)
  platform::Store& main_stored_data();  // the app-wide store
  platform::Store& stored_data();       // the current edition's store ("x" before a choice)
  std::string stored_text(platform::Store& s, const std::string& key) const;  // "" when absent
  void add_to_id_set(const std::string& key, const std::string& id);          // adds and saves
  // Adds the ids in their order; the caller's next save commits them.
  void merge_into_id_set(const std::string& key, const std::vector<std::string>& ids);

  // ---- Request channel (app/protocol/call_php.cpp)
  std::string request_url() const;    // req.php under the EN edition's address
  std::string installation_number();  // the stored main_session_id as sent; "NaN" while absent
  void call_php();
  void send_command(const std::string& command);  // params = command; call_php()
  void send_secure();                             // request_type = "SECURE"; call_php()
  void on_request_failed();
  void await_access();  // flag_access = 1: an access is due or under way, invokes wait for it
  // The identity strings a login makes (the request carries the normal one), the login one on
  // the next request only, and the anonymous publish's "Anonym" from here on.
  void use_identities(const std::string& login, const std::string& secure,
                      const std::string& normal);
  void send_login_identity();
  void go_anonymous();
  void take_session(int id);  // the session number a reply names

  // ---- The joke list's changes before the next reply (app/protocol/list_changes.cpp)
  void set_list_listens(size_t p, int count);          // joke p's listens
  void add_list_vote(size_t p, bool plus);             // one more vote for joke p, plus or minus
  void drop_heard_from_list(std::string_view played);  // the ear filter: no heard joke
  void keep_best_in_list();                            // the score filter: the best ones
  void show_list_copy(const JokeColumns& copy);        // a filter's copy becomes the list

  // ---- Replies (app/protocol/dispatch.cpp, access_reply.cpp)
  // The dispatcher of call_php's replies; the reply's bytes become its fields' (one copy).
  void on_reply(std::string text);
  // The upload's own completion handler: what the reply did.
  UploadOutcome on_upload_reply(const std::string& text);
  void handle_access(const ReplyReader& rd);
  void handle_welcome(const ReplyReader& rd);
  void handle_error_reply();
  void handle_search(const ReplyReader& rd);                     // app/browse/search.cpp
  UploadOutcome handle_trimite(const ReplyReader& rd);           // app/publish/upload.cpp
  UploadOutcome handle_trimite_failed(const ReplyReader& rd);    // app/publish/upload.cpp
  UploadOutcome handle_trimite_approval(const ReplyReader& rd);  // app/publish/upload.cpp
  void handle_check_vote(const ReplyReader& rd);                 // app/social/votes.cpp
  void handle_secure_failed();                                   // app/social/facebook.cpp
  void handle_secure_completed();                                // app/social/facebook.cpp
  // Shared list loading: position p's joke becomes the current one (fields and rendering),
  // then the list is filled from the reply's T jokes.
  void load_current_from_reply(const ReplyReader& rd, int p);
  // From a joke-list reply of t >= 1 jokes: banc_id_first and banc_id_last (ranks of jokes 1
  // and t), and joke p as the current one (banc_temp_id, banc_rank, banc_id).
  void take_list_ends(const ReplyReader& rd, int t, int p);
  void fill_joke_list_from_reply(const ReplyReader& rd, int t);
  // The reply's t jokes become the list, joke p the current one (none when t is 0).
  void show_list_from_reply(const ReplyReader& rd, int t, int p);
  void apply_edition_counts(const std::string& field);

  // ---- The edition's texts (app/editions/messages.cpp)
  // Writes a fixed catalogue row into a control when the edition has a text for it.
  void set_msg(const std::string& name, editions::Msg m);
  std::string msg(editions::Msg m) const;  // "" when the edition has no text

  // ---- Editions (app/editions/country_settings.cpp)
  void doubleInvokeFix();                        // the edition choice 100 ms after the first invoke
  void select_edition(const std::string& code);  // country = code; countrySettings()
  void set_default_address();                    // before a choice: the EN edition's web address
  void countrySettings();
  void open_welcome_list(bool from_menu);
  void set_edition_labels();

  // ---- Joke view (app/browse/joke_view.cpp, joke_fields.cpp)
  void updateBanc();
  // Renders one joke at `position` of `total` by the joke-field rules shared by updateBanc and
  // the list-loading replies (counter, title, teller, rate, loop, date, listens, length, votes,
  // score); user_id is set; the profile call, fb_post_id and flag_porcusor are the caller's.
  void render_joke_fields(const JokeRecord& r, int position, int total);
  void render_score();
  void update_vote_controls();
  void take_joke_flags(const JokeRecord& r);  // fb_post_id and flag_porcusor of the shown joke
  void count_listen();                        // a first listen of the shown joke: one more
  void add_shown_vote(bool plus);             // a registered vote: the shown count goes up
  // Hides the four vote controls at full opacity, then shows them when may_show and the joke is
  // in `played`, at 0.3 when it is also in `voted`.
  void apply_vote_controls(const std::string& id, bool may_show);

  // ---- Listening without the network (app/browse/offline.cpp): heard jokes' files kept on the
  // device, the last joke list kept per edition and opened when the access request fails, and
  // a new access from the home screen every 30 s until the server answers again.
  std::string media_key(double id) const;
  void keep_heard_joke(double id, const std::vector<uint8_t>& mp3);
  bool play_kept_joke();  // the shown joke from the device; false when it is not kept there
  void keep_joke_list(const ReplyReader& reply);  // after an access reply from the server
  bool open_offline();  // the access failed: opens the kept list, false when there is none
  void say_offline(editions::Msg m);  // the message line, where it reads on this screen
  bool open_kept_list();  // offline, "all jokes": the kept list's first joke; false when online
  void note_offline_joke();
  void try_online_again();

  // ---- Navigation, panels, menu (app/browse/navigation.cpp, panels.cpp, menu.cpp)
  void onSwipe(platform::Swipe s);
  void moveLeft();
  void moveRight();
  // A step of the listener's browsing (swipes and arrows, +1 forward, -1 back), passing over
  // the jokes they reported (app/browse/report_skip.cpp's rule); a list landing on a reported
  // joke passes on to the next one the same way.
  void browse_step(int step);
  void pass_over_reported();
  // The list's place as a reply or an edition choice sets it: its size, the position, both
  // end ranks with the current joke's rank and id, no joke at all (the home screen).
  void set_list_total(int total);
  void set_list_position(int position);
  void place_in_list(int first_rank, int last_rank, int position, double rank, double id);
  void forget_joke_id();
  // The joke a link named: kept until the list comes, then shown (false when none was named).
  void set_linked_joke(int id);
  bool show_linked_joke();

  void moveUp();
  void moveDown();
  // flag_vertical_stop = 1, except while a take records: only the take's own stop gives the
  // vertical moves back then, so nothing closes the panel over a running microphone.
  void allow_vertical_moves();
  void hold_vertical_moves();   // flag_vertical_stop = 0: the panel stays as it is
  void hold_footer(bool held);  // a seek drag counts as the open panel while it runs
  void init_postions();
  void MenuHandle(const std::string& control);
  void showMenu();
  void hideMenu();
  void onLeftPushed();
  void onLeftReleased();
  void onLeftClick();
  void onRightPushed();
  void onRightReleased();
  void onRightClick();
  // The joke-view group: the 32 top-level controls that follow the bottom-most one.
  std::vector<std::string> joke_view_group() const;
  void show_joke_view_group(bool visible);
  // Slides the group out by 350 px (direction -1 left, +1 right) and back in from the other
  // side once the slide timer has fired three times.
  void slide_joke_view(int direction);
  // Resting y of a record-panel control as init_postions recorded it (footer_off_main moves by
  // footer_off's); the current y for a control outside the panel table.
  double init_pos_vert_of(std::string_view control) const;

  // ---- Home screen and live radio (app/browse/home_radio.cpp)
  void showRadio();
  void hideRadio();
  void play_radio();
  void stop_radio();
  void stop_all_sound();                         // stops every channel, the live radio included
  void on_radio_stopped();                       // all sound stopped: the stream's channel is gone
  void set_radio_link(const std::string& link);  // the live radio's address
  // Onto the home screen (position 0), with the live radio's screen or without it.
  void open_home_screen(bool with_radio);
  // The six tellers' rows for the handle's position, the others hidden; then the pictures
  // still missing in it.
  void show_leaderboard_window();  // app/browse/leaderboard_window.cpp
  void hide_leaderboard_rows();    // app/browse/leaderboard_window.cpp
  void load_users_pictures();      // app/social/pictures.cpp
  // The leaderboard's row controls exist for the rows around the window only: the pool moves
  // to hold the rows around the window's first row s + 1, its controls taking their new rows'
  // names, texts, taps and pictures.
  void move_leaderboard_pool(int rows_above);  // app/browse/leaderboard_window.cpp
  void fill_leaderboard_row(int row);          // app/browse/leaderboard_window.cpp
  // A row holder shows the picture its row has (none, on the way, arrived); the rows' pictures
  // are forgotten when the rows are built again.
  void dress_user_picture(platform::Control& holder, int row) const;  // app/social/pictures.cpp
  void forget_users_pictures();                                       // app/social/pictures.cpp

  // ---- Filters, sort and search (app/browse/filters.cpp, search.cpp)
  void onSortClick();
  void onEarClick();
  void onEarPushedClick();
  void onScoreClick();
  void onScorePushedClick();
  void clear_search();
  void search(int char_code);
  void onAuthorClick(const std::string& teller_user_id);
  // Helpers of the filters and the search (app/browse/filters.cpp, search.cpp).
  bool menu_open();         // app/browse/menu.cpp: the menu's state is its backdrop's visibility
  void flash_grey_cover();  // shows grey_cover for 200 ms
  void filters_off();       // both filters off, their buttons idle: a new list is shown unfiltered
  void set_filter_look(bool ear_filter, bool on);
  void take_filter_snapshots();
  void recount();  // position 1, first and last rank, the count of the shown list
  void lift_search_cover();

  // ---- Leaderboard (app/browse/leaderboard.cpp)
  // The tellers of a joke-list reply of t jokes become the leaderboard.
  void build_leaderboard_from_reply(const ReplyReader& rd, int t, bool attach_handlers);
  void users_startDragging();
  void users_scroll(int direction);  // -1 earlier rows (a down swipe), +1 later rows
  void users_onSwipe(platform::Swipe s);

  // ---- Playback (app/audio/playback.cpp, seek.cpp, loops_setup.cpp)
  void onPlayPushed();
  void onPlayReleased();
  void onPlayClick();
  void onPausePushed();
  void onPauseReleased();
  void onPauseClick();
  void lowerBackgrVol();   // each tick of timer_backgr
  void on_backgr_faded();  // timer_backgr completed its 17 ticks
  // Part of the player reset on every joke change: stops the per-frame progress updates and
  // detaches the seek-drag start from hitbar.
  void player_reset_hooks();
  // Start-up: the four shipped loops into backgr1..backgr4, each decoded when first played (the
  // shown joke's and the teller's loop start as backgr1). A loop file that is missing stays
  // empty and plays nothing; one that does not decode plays as silence.
  void load_loops();
  void playAudio2(std::vector<float>& append_frames);  // one block of the joke's voice
  void soundProgress();                                // each display frame while it plays
  void player_startDragging();  // touch-down on hitbar while the MP3 is loaded
  void player_updateDragging();
  void player_stopDragging();
  // The voice's play position in ms, counted on from channel_voice_pos.
  double voice_play_position() const;
  // The steps of a play: the download and its end, the loop and its end, the voice start, the
  // per-frame progress and the end of a joke.
  void start_joke_download();
  // Opens the joke for decoding while it plays, here, then goes on.
  void on_joke_downloaded(std::shared_ptr<const std::vector<uint8_t>> mp3);
  // The download's MP3 decoded on the platform's worker (here without one); `then` runs after
  // the decoded joke has gone on to play. A newer download or another joke makes it void.
  void decode_joke(std::shared_ptr<const std::vector<uint8_t>> mp3, std::function<void()> then);
  void on_joke_decoded(platform::DecodeResult decoded);
  void start_backgr(double from_ms, bool with_loop_end);
  void on_backgr_loop_end(const std::shared_ptr<const platform::DecodedSound>& loop);
  void start_joke_voice();
  void attach_progress();
  void detach_progress();
  void end_of_joke();
  // What a joke change does to the player: the running download cancelled, the player back
  // to its start (the next play is reported and counted again), the loaded joke forgotten.
  void cancel_joke_download();
  void reset_player();
  void forget_loaded_joke();
  bool play_kept_sound(std::vector<uint8_t> mp3);  // a kept joke plays as a download would
  // The shown joke's pitch rate and loop (app/audio/loops_setup.cpp).
  void use_joke_sound(double rate, const std::string& background);

  // ---- Recording (app/audio/recording.cpp)
  void onRecordPushed();
  void onRecordReleased();
  void onRecordClick();
  void process_recording();  // starts a take when none runs, else stops it
  void getMicAudio(const float* samples, int count);
  void checkActivity();

  // ---- The kept take (app/audio/take_keeping.cpp): the take goes to the device's journal while
  // it is recorded and stays there until it is published or replaced; the first joke list of a
  // run brings back a take an earlier run kept.
  void keep_take_title();
  void forget_kept_take();
  void take_sent();  // the take is on the server: no accepted take, none kept
  void offer_kept_take();

  // ---- Preview (app/audio/preview.cpp)
  void onPlayLivePushed();
  void onPlayLiveReleased();
  void onPlayLiveClick();
  void voice_startDragging();
  void voice_updateDragging();
  void voice_stopDragging();
  void onNotaClick(int n);                             // onNota1Click .. onNota4Click
  void playAudio4(std::vector<float>& append_frames);  // one block of the preview
  void start_preview_voice();                          // the end of the preview's fade

  // ---- Publishing (app/publish/publish_checks.cpp, upload.cpp)
  void onTrimitePushed();
  void onTrimiteReleased();
  void onTrimiteClick();  // the checks, the anonymous confirmation, then the upload or the gate
  void move_title_top();
  void move_title_back();
  // One publish: the cover, the compressed WAV, the round trips and probes, then the countdown
  // and the upload. A start while a publish is under way does nothing.
  void DeployBanc();
  void start_upload();         // DeployBanc; the rewarded video's reward starts the upload here
  void on_speed_check_tick();  // each tick of timer_speed_check
  // The steps of a publish (run: its number; answers of an older run change nothing).
  void send_plain_check(int run, int which);   // round trip G1 (which 1), then G2
  void send_probe_upload(int run, int which);  // probe T1, then T2, then the upload
  void send_upload(int run);                   // the countdown and the upload request
  void on_upload_answer(int run, const std::string& text);
  void on_upload_failed();  // the upload (or a probe) failed at the transport
  void hide_splash_screens();
  std::string trimite_command();      // the upload's command from the current state
  void start_upload_checks(int run);  // the round trips and probes, once the body is ready
  void forget_anonymous();            // app/publish/publish_checks.cpp: flag_anonym = 0

  // ---- The take's upload body, made off the app thread (app/publish/take_encoding.cpp)
  // As soon as a take ends (or a kept one comes back) its compressed WAV is made on the
  // platform's worker while the teller previews and types; Send then only sends. Without a
  // worker the body is made at Send, as before.
  void encode_take();
  void forget_encoded_take();  // the take changes: an encoding under way no longer counts
  // The body of the take as it is now: the one made ahead, waited for by a publish under way
  // (then false, and the publish goes on when it is there), or made now without a worker.
  bool take_upload_body(int run);

  // ---- Votes and reports (app/social/votes.cpp)
  void onVotePlusPushed();
  void onVotePlusReleased();
  void onVotePlusClick();
  void onVoteMinusPushed();
  void onVoteMinusReleased();
  void onVoteMinusClick();
  void onReportInactiveClick();
  void onReportClick();
  void on_vote_timer();     // timer_vote expired
  void allow_vote_again();  // a new joke view: flag_vote = 0

  // ---- Facebook (app/social/facebook.cpp)
  void fb_init();
  void fb_login();       // the SDK's login, the profile query, then fb_login_done
  void fb_login_done();  // buttons, flag_login, identity strings, "login", the secure request
  void fb_logout();
  void load_user_profile();  // app/social/pictures.cpp: the teller's picture
  void onLikeClick();
  void like_edition_page();  // the page like of the menu and the home screen
  void onShareClick();
  void on_like_timer();  // timer_like expired: the web-page fallback of a like
  std::string picture_address(const std::string& teller_user_id) const;  // app/social/pictures.cpp

  // ---- Adverts (app/social/ads.cpp)
  void ads_init();   // the SDK with the build's application id; its events reach the handlers
  void setup_ads();  // the edition's units, then load
  void reload_ads();
  void start_admob_ad(const std::string& type);
  void block_adverts();      // no advert until the reset timer (flag_admob = 1)
  void on_ad_reset_timer();  // 20 s after an advert was due
  void set_advert_settings(int campaign, int counter_ref, int counter_set);  // the access reply's
  void make_send_advert_due();      // the publish gate: the video shows when one is ready
  void note_panel_opened();         // the first open of the run: the next close offers one advert
  void offer_panel_close_advert();  // that close
  void onAdLoaded(platform::AdKind kind);
  void onAdOpened(platform::AdKind kind);
  void onAdClosed(platform::AdKind kind);
  void onAdLeftApp(platform::AdKind kind);
  void onAdFailed(platform::AdKind kind, int code, const std::string& message);
  void onDeliverReward();  // reports the reward and starts the upload

  // ---- The info line (app/core/info_line.cpp)
  void info_line(InfoLine kind);  // its place and colour for that kind of word

  // ---- The whole state at one moment (app/core/saved_state.cpp): every feature's state and
  // the handlers, copied, so that a harness starts the controller once and sets it back before
  // each input (with the platform's own copy of the same moment). Only the controller that
  // saved it can take it back (its handlers call that one); std::logic_error otherwise.
  struct SavedState;
  std::shared_ptr<const SavedState> save_state() const;
  void restore_state(const SavedState& saved);

  // ---- Input from the platform (app/core/input_dispatch.cpp)
  void on_press(const std::string& control) override;
  void on_lift(const std::string& control) override;
  void on_slide_off(const std::string& control) override;
  void on_tap(const std::string& control) override;
  void on_screen_tap(const std::string& control) override;
  void on_swipe(platform::Swipe swipe) override;
  void on_pointer_move(double x, double y) override;
  void on_pointer_up(double x, double y) override;
  bool drag_under_way() const override { return drag_move != nullptr || drag_up != nullptr; }
  void on_focus_in(const std::string& control) override;
  void on_focus_out(const std::string& control) override;
  void on_key(const std::string& control, int char_code) override;
  void on_invoke(const std::vector<std::string>& args) override;
  void on_deactivate() override;

  // ---- Helpers for features
  platform::Control& c(const std::string& name) { return P.stage.get(name); }
  void show(const std::string& name) { c(name).visible = true; }
  void hide(const std::string& name) { c(name).visible = false; }
  void set_text(const std::string& name, const std::string& text) { c(name).text = text; }
  void set_info(const std::string& text) { set_text("info", text); }
  // The server's word in red at the top of the screen: a refusal, a notice, a message.
  void set_red_info(const std::string& text) {
    set_info(text);
    info_line(InfoLine::ServerWord);
  }

  // Handlers the wiring table attaches; features may add their own (e.g. drag handlers).
  using Handler = std::function<void()>;
  void wire_press(const std::string& control, Handler h) { press_[control] = std::move(h); }
  void wire_lift(const std::string& control, Handler h) { lift_[control] = std::move(h); }
  void wire_slide_off(const std::string& control, Handler h) { slide_off_[control] = std::move(h); }
  void wire_tap(const std::string& control, Handler h) { tap_[control] = std::move(h); }
  void unwire_press(const std::string& control) { press_.erase(control); }
  void unwire_tap(const std::string& control) { tap_.erase(control); }
  // Drag in progress: pointer moves and the release go to these until cleared.
  std::function<void(double, double)> drag_move, drag_up;
  // Per-feature key/focus handlers.
  std::unordered_map<std::string, std::function<void(int)>> key_;
  std::unordered_map<std::string, Handler> focus_in_, focus_out_;

  platform::Platform& P;

 private:
  void wire_handlers();
  std::unordered_map<std::string, Handler> press_, lift_, slide_off_, tap_;
  std::string stored_data_name_ = "x";
};

// What a program's entry hands to its platform: makes a grentu on it (app/core/startup.cpp).
platform::ControllerFactory controller_factory();

// Handle travel of one scroll step of the leaderboard: floor(230 / U x 6) px.
double leaderboard_step(int tellers);

// The characters the title and search fields accept, and their length.
extern const char* const kAllowedTextChars;
inline constexpr int kMaxTextChars = 35;

}  // namespace jr::app

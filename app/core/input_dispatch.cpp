// The wiring table: which handler each touch, key and focus event of a control runs, and the
// InputHandler entry points that route the platform's events to them.
#include "app/core/grentu.h"

namespace jr::app {

// Binds control names to the controller's operations, and carries each platform event to the
// operation bound to it. Wiring fills tables keyed by control name, one per event kind, so wiring
// the same control and event again replaces the earlier handler. The entry points look the name up
// and run what they find; a control without an entry ignores the event. Screen taps, swipes,
// invocation and deactivation bypass the tables and go straight to a member function, while
// pointer moves and releases go to whichever drag is in progress.
void grentu::wire_handlers() {
  // The press pattern: a press on the idle control runs its "Pushed" handler (which shows the
  // pressed twin); lifting on the twin runs "Released" then the action; sliding off the twin
  // runs "Released" alone.
  auto pattern = [this](const std::string& idle, const std::string& twin, Handler pushed,
                        Handler released, Handler action) {
    wire_press(idle, pushed);
    // Both handlers are captured by value because the parameters of pattern are gone by the time
    // the finger lifts. Released runs first, so what the action does to the controls is not undone
    // by it.
    wire_lift(twin, [released, action] {
      released();
      action();
    });
    wire_slide_off(twin, released);
  };
  pattern(
      "button_play", "button_play_mouseover", [this] { onPlayPushed(); },
      [this] { onPlayReleased(); }, [this] { onPlayClick(); });
  pattern(
      "button_pause", "button_pause_mouseover", [this] { onPausePushed(); },
      [this] { onPauseReleased(); }, [this] { onPauseClick(); });
  pattern(
      "button_record", "button_record_click", [this] { onRecordPushed(); },
      [this] { onRecordReleased(); }, [this] { onRecordClick(); });
  pattern(
      "button_play_live", "button_play_live_click", [this] { onPlayLivePushed(); },
      [this] { onPlayLiveReleased(); }, [this] { onPlayLiveClick(); });
  pattern(
      "button_trimite", "button_trimite_click", [this] { onTrimitePushed(); },
      [this] { onTrimiteReleased(); }, [this] { onTrimiteClick(); });
  pattern(
      "button_vote_plus", "button_vote_plus_click", [this] { onVotePlusPushed(); },
      [this] { onVotePlusReleased(); }, [this] { onVotePlusClick(); });
  pattern(
      "button_vote_minus", "button_vote_minus_click", [this] { onVoteMinusPushed(); },
      [this] { onVoteMinusReleased(); }, [this] { onVoteMinusClick(); });
  pattern(
      "button_sageata_left", "button_sageata_left_click", [this] { onLeftPushed(); },
      [this] { onLeftReleased(); }, [this] { onLeftClick(); });
  pattern(
      "button_sageata_right", "button_sageata_right_click", [this] { onRightPushed(); },
      [this] { onRightReleased(); }, [this] { onRightClick(); });

  wire_tap("button_ordonare", [this] { onSortClick(); });
  wire_tap("button_report_inactive", [this] { onReportInactiveClick(); });
  wire_tap("button_report", [this] { onReportClick(); });
  // Shares the teller search with "ALL" in place of a user id, so the white cover goes up here too
  // and stays until handle_search lifts it.
  wire_tap("button_listen_one", [this] { onAuthorClick("ALL"); });
  wire_tap("button_ear", [this] { onEarClick(); });
  wire_tap("button_ear_click", [this] { onEarPushedClick(); });
  wire_tap("button_score", [this] { onScoreClick(); });
  wire_tap("button_score_click", [this] { onScorePushedClick(); });
  focus_in_["text_search"] = [this] { clear_search(); };
  // Every typed character arrives here, but search acts only on code 13, the Enter key.
  key_["text_search"] = [this](int code) { search(code); };
  // Platform is read once, while wiring, so a later change to it would not add or remove these two
  // handlers.
  if (platform == "ANDROID") {
    focus_in_["text_input_title"] = [this] { move_title_top(); };
    focus_out_["text_input_title"] = [this] { move_title_back(); };
  }
  wire_press("button_slider_square", [this] { voice_startDragging(); });
  wire_press("button_users_drag", [this] { users_startDragging(); });
  // The lambda copies n; a reference would dangle once the loop ends.
  for (int n = 1; n <= 4; ++n)
    wire_tap("button_nota_" + std::to_string(n), [this, n] { onNotaClick(n); });
}

namespace {
void run(const std::unordered_map<std::string, std::function<void()>>& table,
         const std::string& control) {
  auto it = table.find(control);
  if (it == table.end()) return;
  auto handler = it->second;  // a handler may rewire its own entry
  handler();
}
}  // namespace

void grentu::on_press(const std::string& control) {
  run(press_, control);
}
void grentu::on_lift(const std::string& control) {
  run(lift_, control);
}
void grentu::on_slide_off(const std::string& control) {
  run(slide_off_, control);
}
void grentu::on_tap(const std::string& control) {
  run(tap_, control);
}
void grentu::on_screen_tap(const std::string& control) {
  MenuHandle(control);
}
// The flag is read after onSwipe returns, so a change made there already counts for this same
// swipe. Both handlers can run for one swipe.
void grentu::on_swipe(platform::Swipe swipe) {
  onSwipe(swipe);
  if (users_handlers_attached) users_onSwipe(swipe);
}

void grentu::on_pointer_move(double x, double y) {
  if (drag_move) {
    // Called through a copy, since a handler that clears or replaces drag_move would otherwise
    // destroy the function while it is still running.
    auto f = drag_move;
    f(x, y);
  }
}

void grentu::on_pointer_up(double x, double y) {
  if (drag_up) {
    auto f = drag_up;
    f(x, y);
  }
}

void grentu::on_focus_in(const std::string& control) {
  run(focus_in_, control);
}
void grentu::on_focus_out(const std::string& control) {
  run(focus_out_, control);
}

// Has its own lookup because key handlers take the character code, which run cannot pass on.
void grentu::on_key(const std::string& control, int char_code) {
  auto it = key_.find(control);
  if (it == key_.end()) return;
  auto handler = it->second;
  handler(char_code);
}

void grentu::on_invoke(const std::vector<std::string>& args) {
  onInvoke(args);
}
void grentu::on_deactivate() {
  onExit();
}

}  // namespace jr::app

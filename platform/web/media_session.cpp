// The Media Session bridge (see media_session.h): the pure choice of control and metadata, and
// the page's navigator.mediaSession where the browser has one.
#include "platform/web/media_session.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/web/frame_loop.h"
#endif

namespace jr::platform::web {

namespace {

// Links the browser's media controls to the stage in both directions. Outward, update() compares
// the playback state and the visible title and author with what was last sent, and calls the page
// only on a difference. Inward, the page's handler calls jr_web_media_action, which finds the live
// session through g_session, and act() turns the action into a tap on a control that is on screen.
// The choice of control and text needs no browser and sits outside the Emscripten guard.
bool on_screen(const Stage& stage, const char* name) {
  const Control* c = stage.find(name);
  return c != nullptr && c->visible && c->takes_touches;
}

}  // namespace

std::string control_for_media_action(const Stage& stage, MediaAction action) {
  static const char* const play[] = {"button_play", "button_play_radio", "button_play_live"};
  static const char* const pause[] = {"button_pause", "button_stop_radio"};
  static const char* const next[] = {"button_sageata_right"};
  // The order of each list is its priority: with button_play and button_play_radio both on screen,
  // play presses button_play.
  auto first = [&stage](auto& names) -> std::string {
    for (const char* n : names)
      if (on_screen(stage, n)) return n;
    return "";
  };
  switch (action) {
    case MediaAction::play:
      return first(play);
    case MediaAction::pause:
      return first(pause);
    case MediaAction::next:
      return first(next);
  }
  // Reached when the value is none of the three, which the unchecked cast in jr_web_media_action
  // allows; act() then taps nothing.
  return "";
}

NowPlaying now_playing_of(const Stage& stage) {
  NowPlaying n;
  const Control* title = stage.find("text_banc_title");
  // A hidden title leaves both fields empty, even if the author is still visible.
  if (title == nullptr || !title->visible) return n;
  n.title = title->text;
  if (const Control* author = stage.find("text_author"); author != nullptr && author->visible)
    n.artist = author->text;
  return n;
}

#ifdef __EMSCRIPTEN__
namespace {

WebMediaSession* g_session = nullptr;

// The numbers in kinds must match the order of MediaAction (play 0, pause 1, next 2), since they
// are cast straight to it.
EM_JS(void, jr_media_attach, (), {
  if (!navigator.mediaSession) return;
  var kinds = {play : 0, pause : 1, nexttrack : 2};
  Object.keys(kinds).forEach(function(k) {
    // setActionHandler throws for an action the browser does not support; catching it per action
    // lets the others still register.
    try {
      navigator.mediaSession.setActionHandler(
          k, function() { _jr_web_media_action(kinds[k], performance.now()); });
    } catch (e) {
    }
  });
});

EM_JS(void, jr_media_show, (int playing, const char* title, const char* artist), {
  if (!navigator.mediaSession) return;
  navigator.mediaSession.playbackState = playing ? "playing" : "paused";
  var t = UTF8ToString(title);
  if (t && window.MediaMetadata) {
    navigator.mediaSession.metadata = new MediaMetadata({
      title : t,
      artist : UTF8ToString(artist),
      artwork : [ {src : "icon-192.png", sizes : "192x192"} ]
    });
  } else if (!t) {
    navigator.mediaSession.metadata = null;
  }
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void jr_web_media_action(int kind, double t_ms) {
  wake_frame_loop();
  if (g_session) g_session->act(static_cast<MediaAction>(kind), t_ms);
}

WebMediaSession::WebMediaSession(Stage& stage, PointerRules& rules) : stage_(stage), rules_(rules) {
  g_session = this;
  jr_media_attach();
}

WebMediaSession::~WebMediaSession() {
  // A newer session may have taken over the pointer, and destroying the older one must not
  // disconnect it.
  if (g_session == this) g_session = nullptr;
}

void WebMediaSession::update(bool playing) {
  // While paused the last metadata is kept, whatever the stage shows now. Going from playing to
  // paused changes only the state, 1 to 0, which is sent once; later paused turns return early.
  NowPlaying now = playing ? now_playing_of(stage_) : shown_;
  const int state = playing ? 1 : 0;
  // shown_state_ starts at -1, which matches neither 0 nor 1, so the first update is sent even
  // with empty metadata.
  if (state == shown_state_ && now == shown_) return;
  shown_state_ = state;
  shown_ = std::move(now);
  jr_media_show(state, shown_.title.c_str(), shown_.artist.c_str());
}

void WebMediaSession::act(MediaAction action, double t_ms) {
  const std::string name = control_for_media_action(stage_, action);
  if (!name.empty()) tap_control(rules_, stage_, name, t_ms);
}
#endif

}  // namespace jr::platform::web

// Lock-screen and headset controls on the web (the Media Session API): while sound plays, the
// joke's title and teller as now-playing metadata; play, pause and next press the screen's own
// buttons through the pointer rules, as a finger would.
#pragma once

#include <string>

#include "platform/input/pointer_rules.h"
#include "platform/stage.h"

namespace jr::platform::web {

enum class MediaAction { play, pause, next };

// The control an action presses on the stage as it is now: the first visible one that takes
// touches of the action's buttons (play: the joke's play, the radio's play; pause: the joke's
// pause, the radio's stop; next: the right arrow); "" when none is on screen.
std::string control_for_media_action(const Stage& stage, MediaAction action);

struct NowPlaying {
  std::string title, artist;
  bool operator==(const NowPlaying&) const = default;
};
// The joke's title and teller as the screen shows them (empty when the title is not shown).
NowPlaying now_playing_of(const Stage& stage);

class WebMediaSession {
 public:
  WebMediaSession(Stage& stage, PointerRules& rules);
  ~WebMediaSession();
  WebMediaSession(const WebMediaSession&) = delete;
  WebMediaSession& operator=(const WebMediaSession&) = delete;
  // Each turn: the playback state and the metadata, sent to the page when they changed.
  void update(bool playing);
  void act(MediaAction action, double t_ms);  // from the page's action handlers

 private:
  Stage& stage_;
  PointerRules& rules_;
  int shown_state_ = -1;
  NowPlaying shown_;
};

}  // namespace jr::platform::web

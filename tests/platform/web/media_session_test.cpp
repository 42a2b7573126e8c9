// The lock screen's controls and now-playing line: which button each action presses on the
// screen as it is, and the title and teller shown.
#include "platform/web/media_session.h"

#include <gtest/gtest.h>

namespace jr::platform::web {
namespace {

// Checks how the lock screen's actions and now-playing line are read off a stage. This function
// builds that stage from layout JSON, with one flag for the visibility of each button and of the
// title. The tests then ask which control an action would press, or which title and teller are
// shown; they press nothing themselves.
std::unique_ptr<Stage> screen(bool play, bool pause, bool radio_play, bool radio_stop, bool arrow,
                              bool title) {
  // JSON needs the bare words true and false, so the flags are spelt out before they are joined to
  // the text.
  auto b = [](bool v) { return v ? "true" : "false"; };
  std::string json =
      std::string(R"({"controls": [)") +
      R"({"name": "button_play", "kind": "button", "x": 0, "y": 0, "width": 40, "height": 40, "visible": )" +
      b(play) + "}," +
      R"({"name": "button_pause", "kind": "button", "x": 0, "y": 0, "width": 40, "height": 40, "visible": )" +
      b(pause) + "}," +
      R"({"name": "button_play_radio", "kind": "button", "x": 50, "y": 0, "width": 40, "height": 40, "visible": )" +
      b(radio_play) + "}," +
      R"({"name": "button_stop_radio", "kind": "button", "x": 50, "y": 0, "width": 40, "height": 40, "visible": )" +
      b(radio_stop) + "}," +
      R"({"name": "button_sageata_right", "kind": "button", "x": 100, "y": 0, "width": 40, "height": 40, "visible": )" +
      b(arrow) + "}," +
      R"({"name": "text_banc_title", "kind": "text", "x": 0, "y": 50, "width": 200, "height": 20, "text": "The ladder", "visible": )" +
      b(title) + "}," +
      R"({"name": "text_author", "kind": "text", "x": 0, "y": 80, "width": 200, "height": 20, "text": "Ana Pop"})" +
      "]}";
  return Stage::from_layout_json(json);
}

TEST(MediaSession, EachActionPressesTheButtonOnScreen) {
  struct Case {
    bool play, pause, radio_play, radio_stop, arrow;
    MediaAction action;
    const char* want;
  } cases[] = {
      {true, false, true, false, true, MediaAction::play, "button_play"},
      {false, true, false, false, true, MediaAction::play,
       ""},  // already playing: nothing to press
      {false, false, true, false, false, MediaAction::play, "button_play_radio"},
      {false, true, false, false, true, MediaAction::pause, "button_pause"},
      {false, false, false, true, false, MediaAction::pause, "button_stop_radio"},
      {true, false, false, false, false, MediaAction::pause, ""},
      {true, false, false, false, true, MediaAction::next, "button_sageata_right"},
      {true, false, false, false, false, MediaAction::next, ""},
  };
  // In the first row both play buttons are visible and button_play wins over the radio's. An
  // action whose button is hidden gives an empty name, even though the control is still on the
  // stage.
  for (const auto& c : cases) {
    auto stage = screen(c.play, c.pause, c.radio_play, c.radio_stop, c.arrow, true);
    EXPECT_EQ(control_for_media_action(*stage, c.action), c.want) << static_cast<int>(c.action);
  }
}

TEST(MediaSession, NowPlayingIsTheShownTitleAndTeller) {
  // The temporary stage lives until the whole comparison is done, so it need not be kept in a
  // variable.
  EXPECT_EQ(now_playing_of(*screen(true, false, false, false, true, true)),
            (NowPlaying{"The ladder", "Ana Pop"}));
  // Only the title is hidden here and the teller's text is still on the stage. The result must be
  // empty all the same: a teller is not reported without a title.
  EXPECT_EQ(now_playing_of(*screen(true, false, false, false, true, false)), NowPlaying{});
}

}  // namespace
}  // namespace jr::platform::web

// Scenarios of the player, the recorder and the preview: the browsing fixture plus a joke MP3
// made on the spot, the player's buttons in the user's words, and a recorded take.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mp3_decoder.h"
#include "support/browse_fixture.h"

namespace jr::testing {

// A stereo sine joke (440 Hz left, 660 Hz right, amplitude 0.5) of `seconds`, encoded once per
// process for each length.
const std::vector<uint8_t>& joke_mp3(int seconds);

// Every frame of a sound as stereo floats, read through extract (a sound decoded while it
// plays holds only a window of them).
std::vector<float> all_frames(const platform::DecodedSound& sound);

// The first `blocks` voice blocks the pitch shifter makes at `rate` from the whole decoding of
// `mp3`, one after another (stereo floats): what the player's voice must sound like.
std::vector<float> shifter_voice(const std::vector<uint8_t>& mp3, double rate, int blocks);

class PlaybackTest : public BrowseTest {
 protected:
  // Joke 1 of three (id 101) with this stored rate and activity average, shown.
  void open_first_joke(const std::string& rate = "1", const std::string& activity = "40");
  // Every loop replaced by one of `seconds` seconds holding `value` in both channels.
  void use_flat_loops(double seconds, float value);

  void tap_play() {
    press("button_play");
    lift("button_play_mouseover");
  }
  void tap_pause() {
    press("button_pause");
    lift("button_pause_mouseover");
  }
  // The panel's buttons, with the panel opened first when it is closed.
  void tap_record() {
    open_panel();
    press("button_record");
    lift("button_record_click");
  }
  void tap_play_live() {
    open_panel();
    press("button_play_live");
    lift("button_play_live_click");
  }

  // The joke's pending MP3 download (throws when there is none).
  const sim::SentRequest& mp3_request() { return sim().http().pending_to(".mp3"); }
  int mp3_requests_sent() const;
  // Answers the pending download with the MP3 bytes.
  void deliver(const std::vector<uint8_t>& bytes);

  // Mixer output frame of a clock time (what the simulated output plays then).
  static int64_t frame_at(double ms) { return static_cast<int64_t>(ms * 44.1 + 1e-9); }
  // The kept output from frame `from` on (keep_seconds must cover it), stereo floats.
  std::vector<float> output_from(int64_t from);

  // Starts a take (permission granted), feeds `levels` one block of `block` samples each at
  // 100 ms steps, stops it.
  void record_take(const std::vector<double>& levels, int block = 4410, float sample = 0.25f);

  std::shared_ptr<const platform::DecodedSound> flat_loop_;
};

}  // namespace jr::testing

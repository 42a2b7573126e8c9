// State of joke playback, recording and the preview: the sounds and channels, positions,
// the take and its loudness measure, the slider.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mixer.h"

namespace jr::app {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct PlaybackState {
  double _rate = 1;
  double _position = 0;
  static constexpr int BLOCK_SIZE = 8192;  // frames per generated block
  int loaded = 0;
  int loaded_backgr = 0;
  int flag_sound_loading = 0;
  int flag_play_call_php = 0;
  double channel_voice_pos = 0, channel_voice_pitch_pos = 0, channel_backgr_pos = 0;
  Rect player_boundsRect{30, 342, 260, 0};

  // The four embedded loops (backgr1..backgr4), the shown joke's loop and the teller's choice.
  std::shared_ptr<const platform::DecodedSound> backgr1, backgr2, backgr3, backgr4;
  std::shared_ptr<const platform::DecodedSound> sound_backgr, sound_backgr_live;
  std::shared_ptr<const platform::DecodedSound> sound_voice_pitched;  // the downloaded MP3
  platform::ChannelId channel_voice = 0, channel_backgr = 0;
  platform::SoundTransform transform_backgr{1, 0}, transform_voice{1, 0};
  uint64_t sound_download = 0;  // the HTTP request of the MP3 while it downloads
};

struct RecordingState {
  bool nowRecording = false;
  std::vector<float> recordedBytes;  // the take: mono float samples at 44,100 Hz
  int activity_counter = 0, activity_avg = 0, activity_sum = 0;
  std::vector<int> activity_list;
  int minute = 0, second = 0, reset_gettimer = 0;
  int flag_reset_gettimer = 1;
  int banc_recorded = 0;
};

struct PreviewState {
  double playbackRate = 0.5;
  double playbackPosition = 0;
  double inputPosition = 0;
  double slider_value = 1;
  int flag_play_live = 1;
  Rect slider_boundsRect{145, 300, 135, 0};
};

}  // namespace jr::app

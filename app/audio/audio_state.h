// State of joke playback, recording and the preview: the sounds and channels, positions,
// the take and its loudness measure, the slider.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/audio/activity.h"
#include "app/audio/pitch_shifter.h"
#include "app/audio/take_buffer.h"
#include "app/audio/voice_position.h"
#include "platform/audio/mixer.h"
#include "platform/scheduler.h"

namespace jr::app {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

// The shifter's own fields (`_position`, `channel_voice_pitch_pos`, `_target`) come from
// audio::PitchShifterState, so playAudio2 hands the player itself to the pure block.
struct PlaybackState : audio::PitchShifterState {
  double _rate = 1;
  static constexpr int BLOCK_SIZE = 8192;  // frames per generated block
  int loaded = 0;
  int loaded_backgr = 0;
  int flag_sound_loading = 0;
  int flag_play_call_php = 0;
  double channel_voice_pos = 0, channel_backgr_pos = 0;
  Rect player_boundsRect{30, 342, 260, 0};

  // The four embedded loops (backgr1..backgr4), the shown joke's loop and the teller's choice.
  std::shared_ptr<const platform::DecodedSound> backgr1, backgr2, backgr3, backgr4;
  std::shared_ptr<const platform::DecodedSound> sound_backgr, sound_backgr_live;
  std::shared_ptr<const platform::DecodedSound> sound_voice_pitched;  // the downloaded MP3
  platform::ChannelId channel_voice = 0, channel_backgr = 0;
  platform::SoundTransform transform_backgr{1, 0}, transform_voice{1, 0};
  uint64_t sound_download = 0;  // the HTTP request of the MP3 while it downloads
  int joke_decode_run = 0;      // which decoding of a downloaded joke still counts

  // Where each block of the running voice output was read from, so that a pause resumes at
  // the source frame under the last heard frame.
  audio::VoiceBlockLog voice_blocks;
  platform::FrameId progress_frame = 0;  // soundProgress while attached; 0 when detached
};

// The take's loudness measure (`activity_list`, `activity_counter`, `activity_sum`,
// `activity_avg`) and the recording clock (`minute`, `second`, `reset_gettimer`,
// `flag_reset_gettimer`) are the pure measures' own fields.
struct RecordingState : audio::ActivityMeasure, audio::RecordingClock {
  RecordingState() { flag_reset_gettimer = 1; }
  bool nowRecording = false;
  audio::TakeBuffer recordedBytes;  // the take: mono float samples at 44,100 Hz
  int banc_recorded = 0;
  bool kept_take_offered = false;  // the journal is read once a run, at the first joke list
};

struct PreviewState {
  double playbackRate = 0.5;
  double playbackPosition = 0;
  double inputPosition = 0;
  double slider_value = 1;
  int flag_play_live = 1;
  Rect slider_boundsRect{145, 300, 135, 0};
  bool preview_voice_pending = false;  // a preview's fade runs: its voice starts at the end
};

}  // namespace jr::app

// The shared mixer: plays channels (decoded sounds with a start offset and a repeat count,
// generated-sample sounds that the app feeds block by block, the live stream) with per-channel
// volume and pan at 44,100 stereo frames per second, reports each channel's position and raises
// the end of a channel. AudioOut pulls mixed frames from it; everything runs on the app thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/decoded_sound.h"

namespace jr::platform {

constexpr int kSampleRate = 44100;

struct SoundTransform {
  double volume = 1;
  double pan = 0;  // -1 left .. +1 right
};

// A source of stereo interleaved float frames for one channel.
class MixerSource {
 public:
  virtual ~MixerSource() = default;
  // Writes up to frames frames to out; returns how many it wrote. Fewer than asked means the
  // source has ended (after the frames written).
  virtual int64_t read(float* out, int64_t frames) = 0;
};

// Generated sound: the app is asked for the next block (in pump()) while fewer than
// kLowWaterFrames frames are queued. The callback appends frames (interleaved stereo) to the vector
// it is given; appending nothing ends the sound once the queue has played out.
using BlockRequest = std::function<void(std::vector<float>& append_frames)>;

using ChannelId = uint64_t;

constexpr int64_t kLowWaterFrames = 8192;

class Mixer {
 public:
  Mixer();
  ~Mixer();

  // Plays sound from start_ms, repeat loops times in all (1 = once; below 1 counts as 1); each
  // new pass starts at frame 0. on_end runs (from pump()) once the last pass has been played
  // out, never when stopped. A channel counts as playing until then.
  ChannelId play_sound(std::shared_ptr<const DecodedSound> sound, double start_ms, int loops,
                       SoundTransform t, std::function<void()> on_end = {});
  ChannelId play_generated(BlockRequest request, SoundTransform t,
                           std::function<void()> on_end = {});
  ChannelId play_source(std::unique_ptr<MixerSource> source, SoundTransform t,
                        std::function<void()> on_end = {});

  void stop(ChannelId id);  // no on_end; unknown ids are ignored
  void stop_all();          // stops every channel (no on_end), then calls the on_stop_all hook
  bool playing(ChannelId id) const;
  void set_transform(ChannelId id, SoundTransform t);
  SoundTransform transform(ChannelId id) const;
  // Position of the channel in ms: for a decoded sound, the play head within the sound; for
  // other sources, the time played since the start. Counted from the frames that have left the
  // output (AudioOut reports them through played()), so it matches what was heard.
  double position_ms(ChannelId id) const;
  int active_channels() const { return static_cast<int>(channels_.size()); }

  // Called when stop_all runs (the live stream's owner uses it to know that all sound stopped).
  void set_on_stop_all(std::function<void()> fn) { on_stop_all_ = std::move(fn); }

  // Output side, called by AudioOut on the app thread.
  // Mixes the next frames into out (stereo interleaved, frames * 2 floats, overwritten), each
  // channel scaled by left = volume * min(1, 1 - pan), right = volume * min(1, 1 + pan), the
  // sum clipped to [-1, 1]. Runs no app callback; allocates only when a block is larger than any
  // before.
  void render(float* out, int64_t frames);
  // The output reports how many rendered frames have actually been played (heard) so far, so
  // positions follow the heard sound rather than the rendered one.
  void played(int64_t total_frames_played);
  // Asks generated sources for blocks and delivers channel ends; call once per main-loop turn.
  void pump();

  int64_t frames_rendered() const { return rendered_; }

  // The mixer's counts at a moment when no channel plays, for a harness that sets the app back
  // to it: restore drops every channel without its end callback (nor the stop-all hook) and
  // puts the counts back. save throws std::logic_error while a channel plays (a sound's source
  // cannot be copied).
  struct Saved {
    ChannelId next_id = 1;
    int64_t rendered = 0, played = 0;
  };
  Saved save() const;
  void restore(const Saved& saved);

 private:
  struct Channel;
  void discard(std::map<ChannelId, std::unique_ptr<Channel>>::iterator it);
  std::map<ChannelId, std::unique_ptr<Channel>> channels_;
  std::vector<std::function<void()>> ended_;
  std::function<void()> on_stop_all_;
  ChannelId next_id_ = 1;
  int64_t rendered_ = 0;
  int64_t played_ = 0;
  std::vector<float> scratch_;
  // Channels stopped while pump() runs their callbacks live on until pump returns.
  std::vector<std::unique_ptr<Channel>> graveyard_;
  bool pumping_ = false;
  std::vector<ChannelId> ids_;
  std::vector<float> block_;
};

}  // namespace jr::platform

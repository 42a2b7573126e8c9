// The shared mixer: channels of decoded, generated and streamed sound mixed with volume and pan.
// Positions and channel ends follow the frames the output reports as played, not rendered.
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace jr::platform {

struct Mixer::Channel {
  enum class Kind { Sound, Generated, Source } kind = Kind::Sound;
  SoundTransform transform;
  std::function<void()> on_end;

  // Decoded sound: the play head within the sound and the passes still to play (this one too).
  std::shared_ptr<const DecodedSound> sound;
  int64_t start_frame = 0;
  int loops = 1;
  int passes_left = 1;
  int64_t head = 0;

  // Generated sound: frames handed over by the app, read from queue_pos on.
  BlockRequest request;
  std::vector<float> queue;
  size_t queue_pos = 0;
  bool no_more = false;  // the app appended nothing: end once the queue has played out

  std::unique_ptr<MixerSource> source;

  // Output timeline: the mixer frame of the channel's first frame and how many frames of the
  // output it has covered; a finished channel ends once played reaches the last of them.
  int64_t first_out = -1;
  int64_t out_frames = 0;
  bool finished = false;

  int64_t queued_frames() const { return static_cast<int64_t>((queue.size() - queue_pos) / 2); }

  // Reads up to frames frames into buf; fewer means the channel has no more (finished set).
  // A generated sound that runs dry before its end is silence for the rest of the block.
  int64_t read(float* buf, int64_t frames) {
    switch (kind) {
      case Kind::Sound: {
        const int64_t total = sound->frames();
        int64_t got = 0;
        while (got < frames) {
          if (head >= total) {
            if (passes_left > 1 && total > 0) {
              --passes_left;
              head = 0;
            } else {
              passes_left = 0;
              break;
            }
          }
          const int64_t n =
              sound->extract(buf + got * 2, head, std::min(frames - got, total - head));
          if (n <= 0) {
            head = total;  // the sound gave nothing more: this pass is over
            continue;
          }
          head += n;
          got += n;
        }
        if (head >= total && passes_left <= 1) finished = true;
        out_frames += got;
        return got;
      }
      case Kind::Generated: {
        const int64_t n = std::min(frames, queued_frames());
        std::copy_n(queue.begin() + static_cast<std::ptrdiff_t>(queue_pos), n * 2, buf);
        std::fill(buf + n * 2, buf + frames * 2, 0.0f);
        queue_pos += static_cast<size_t>(n * 2);
        if (no_more && queued_frames() == 0) {
          finished = true;
          out_frames += n;
          return n;
        }
        out_frames += frames;
        return frames;
      }
      case Kind::Source: {
        int64_t n = std::clamp<int64_t>(source->read(buf, frames), 0, frames);
        if (n < frames) finished = true;
        out_frames += n;
        return n;
      }
    }
    return 0;
  }

  // The play head within the sound after k frames of this channel have been heard.
  int64_t sound_head_after(int64_t k) const {
    const int64_t total = sound->frames();
    if (total <= 0) return 0;
    const int64_t first_pass = total - start_frame;
    if (k < first_pass) return start_frame + k;
    const int64_t rest = k - first_pass;
    const int64_t pass = rest / total;
    if (pass >= loops - 1) return total;
    return rest % total;
  }
};

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

namespace {
SoundTransform sane(SoundTransform t) {
  t.pan = std::clamp(t.pan, -1.0, 1.0);
  if (!(t.volume >= 0)) t.volume = 0;
  return t;
}
}  // namespace

ChannelId Mixer::play_sound(std::shared_ptr<const DecodedSound> sound, double start_ms, int loops,
                            SoundTransform t, std::function<void()> on_end) {
  auto ch = std::make_unique<Channel>();
  ch->kind = Channel::Kind::Sound;
  ch->transform = sane(t);
  ch->on_end = std::move(on_end);
  const int64_t total = sound ? sound->frames() : 0;
  if (!sound) sound = std::make_shared<DecodedSound>(std::vector<float>{}, 0);
  ch->sound = std::move(sound);
  const double start_frames = start_ms * kSampleRate / 1000.0;
  ch->start_frame =
      start_frames > 0 ? std::min<int64_t>(static_cast<int64_t>(start_frames), total) : 0;
  ch->head = ch->start_frame;
  ch->loops = std::max(loops, 1);
  ch->passes_left = ch->loops;
  const ChannelId id = next_id_++;
  channels_.emplace(id, std::move(ch));
  return id;
}

ChannelId Mixer::play_generated(BlockRequest request, SoundTransform t,
                                std::function<void()> on_end) {
  auto ch = std::make_unique<Channel>();
  ch->kind = Channel::Kind::Generated;
  ch->transform = sane(t);
  ch->on_end = std::move(on_end);
  ch->request = std::move(request);
  const ChannelId id = next_id_++;
  channels_.emplace(id, std::move(ch));
  return id;
}

ChannelId Mixer::play_source(std::unique_ptr<MixerSource> source, SoundTransform t,
                             std::function<void()> on_end) {
  auto ch = std::make_unique<Channel>();
  ch->kind = Channel::Kind::Source;
  ch->transform = sane(t);
  ch->on_end = std::move(on_end);
  ch->source = std::move(source);
  if (!ch->source) ch->finished = true;
  const ChannelId id = next_id_++;
  channels_.emplace(id, std::move(ch));
  return id;
}

void Mixer::discard(std::map<ChannelId, std::unique_ptr<Channel>>::iterator it) {
  if (pumping_) graveyard_.push_back(std::move(it->second));
  channels_.erase(it);
}

void Mixer::stop(ChannelId id) {
  auto it = channels_.find(id);
  if (it != channels_.end()) discard(it);
}

void Mixer::stop_all() {
  while (!channels_.empty()) discard(channels_.begin());
  if (on_stop_all_) on_stop_all_();
}

Mixer::Saved Mixer::save() const {
  if (!channels_.empty() || !ended_.empty() || pumping_)
    throw std::logic_error("the mixer cannot be saved while a channel plays");
  return {next_id_, rendered_, played_};
}

void Mixer::restore(const Saved& saved) {
  if (pumping_) throw std::logic_error("the mixer cannot be restored while it pumps");
  channels_.clear();
  ended_.clear();
  graveyard_.clear();
  next_id_ = saved.next_id;
  rendered_ = saved.rendered;
  played_ = saved.played;
}

bool Mixer::playing(ChannelId id) const {
  return channels_.count(id) != 0;
}

void Mixer::set_transform(ChannelId id, SoundTransform t) {
  auto it = channels_.find(id);
  if (it != channels_.end()) it->second->transform = sane(t);
}

SoundTransform Mixer::transform(ChannelId id) const {
  auto it = channels_.find(id);
  return it == channels_.end() ? SoundTransform{} : it->second->transform;
}

double Mixer::position_ms(ChannelId id) const {
  auto it = channels_.find(id);
  if (it == channels_.end()) return 0;
  const Channel& ch = *it->second;
  int64_t heard = 0;
  if (ch.first_out >= 0) heard = std::clamp<int64_t>(played_ - ch.first_out, 0, ch.out_frames);
  const int64_t frames = ch.kind == Channel::Kind::Sound ? ch.sound_head_after(heard) : heard;
  return static_cast<double>(frames) * 1000.0 / kSampleRate;
}

void Mixer::render(float* out, int64_t frames) {
  if (frames <= 0) return;
  std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));  // 0.0f is all zero bits
  bool sounding = false;
  for (const auto& [id, chp] : channels_) sounding = sounding || !chp->finished;
  if (!sounding) {  // silence needs no mixing nor clamping (an idle app, a simulated clock)
    rendered_ += frames;
    return;
  }
  if (scratch_.size() < static_cast<size_t>(frames * 2))
    scratch_.resize(static_cast<size_t>(frames * 2));
  float* buf = scratch_.data();
  for (auto& [id, chp] : channels_) {
    Channel& ch = *chp;
    if (ch.finished) continue;
    if (ch.first_out < 0) ch.first_out = rendered_;
    const int64_t n = ch.read(buf, frames);
    const float left =
        static_cast<float>(ch.transform.volume * std::min(1.0, 1.0 - ch.transform.pan));
    const float right =
        static_cast<float>(ch.transform.volume * std::min(1.0, 1.0 + ch.transform.pan));
    for (int64_t i = 0; i < n; ++i) {
      out[2 * i] += left * buf[2 * i];
      out[2 * i + 1] += right * buf[2 * i + 1];
    }
  }
  for (int64_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  rendered_ += frames;
}

void Mixer::played(int64_t total_frames_played) {
  played_ = std::clamp(total_frames_played, played_, rendered_);
}

void Mixer::pump() {
  if (pumping_) return;
  pumping_ = true;

  // Generated sounds: ask for blocks until the queue is above the low-water mark. A request
  // may stop or start channels, so each channel is looked up again after it.
  ids_.clear();
  for (const auto& [id, ch] : channels_) {
    if (ch->kind == Channel::Kind::Generated) ids_.push_back(id);
  }
  for (ChannelId id : ids_) {
    for (int asked = 0; asked < 64; ++asked) {
      auto it = channels_.find(id);
      if (it == channels_.end()) break;
      Channel& ch = *it->second;
      if (ch.finished || ch.no_more || ch.queued_frames() >= kLowWaterFrames || !ch.request) break;
      if (ch.queue_pos > 0) {
        ch.queue.erase(ch.queue.begin(),
                       ch.queue.begin() + static_cast<std::ptrdiff_t>(ch.queue_pos));
        ch.queue_pos = 0;
      }
      block_.clear();
      ch.request(block_);
      it = channels_.find(id);
      if (it == channels_.end()) break;
      Channel& again = *it->second;
      if (block_.empty()) {
        again.no_more = true;
      } else {
        again.queue.insert(again.queue.end(), block_.begin(), block_.end());
      }
    }
  }

  // Channel ends, once their last frame has been heard.
  ended_.clear();
  for (auto it = channels_.begin(); it != channels_.end();) {
    Channel& ch = *it->second;
    const bool heard_out =
        ch.finished && (ch.first_out < 0 || played_ >= ch.first_out + ch.out_frames);
    if (!heard_out) {
      ++it;
      continue;
    }
    if (ch.on_end) ended_.push_back(std::move(ch.on_end));
    auto next = std::next(it);
    discard(it);
    it = next;
  }
  // Run them from a local list: an end handler may start sounds that end in a later pump.
  std::vector<std::function<void()>> ends;
  ends.swap(ended_);
  for (auto& fn : ends) fn();

  graveyard_.clear();
  pumping_ = false;
}

}  // namespace jr::platform

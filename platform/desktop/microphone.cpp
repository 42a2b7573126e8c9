// SDL capture drained with SDL_DequeueAudio on the main thread, so blocks reach the app on
// its own thread. Without a capture device (or while a WAV is fed) real time paces the blocks.
#include "platform/desktop/microphone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/audio/mixer.h"

namespace jr::platform::desktop {

std::vector<float> load_wav_mono_44100(const std::string& path, std::string* error) {
  SDL_AudioSpec spec{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(path.c_str(), &spec, &buf, &len)) {
    if (error) *error = SDL_GetError();
    return {};
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1, kSampleRate) <
      0) {
    if (error) *error = SDL_GetError();
    SDL_FreeWAV(buf);
    return {};
  }
  std::vector<Uint8> work(static_cast<size_t>(len) *
                          static_cast<size_t>(std::max(cvt.len_mult, 1)));
  std::copy_n(buf, len, work.begin());
  SDL_FreeWAV(buf);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(len);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    if (error) *error = SDL_GetError();
    return {};
  }
  size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : len;
  const float* f = reinterpret_cast<const float*>(work.data());
  return std::vector<float>(f, f + bytes / sizeof(float));
}

DesktopMicrophone::~DesktopMicrophone() {
  if (device_) SDL_CloseAudioDevice(device_);
}

void DesktopMicrophone::request_permission(std::function<void(bool granted)> on_result) {
  // The desktop asks nobody: access is granted, answered on the next turn of the loop.
  permission_waiting_.push_back(std::move(on_result));
}

void DesktopMicrophone::set_silence_level(double level, int timeout_ms) {
  silence_level_ = level;
  silence_timeout_ms_ = timeout_ms;
}

void DesktopMicrophone::start(std::function<void(const float* samples, int count)> on_block) {
  on_block_ = std::move(on_block);
  if (capturing_) return;
  capturing_ = true;
  ++run_;
  permission_ = MicPermission::Granted;
  pending_.clear();
  started_ = std::chrono::steady_clock::now();
  if (clock_ms_) clock_started_ms_ = clock_ms_();
  paced_frames_ = 0;
  if (use_device_ && !device_) {
    if (SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{}, have{};
      want.freq = kSampleRate;
      want.format = AUDIO_F32SYS;
      want.channels = 1;
      want.samples = 1024;
      device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    }
    if (!device_) {
      std::fprintf(stderr, "jokeradio: no microphone (%s); recording silence\n", SDL_GetError());
      use_device_ = false;
    }
  }
  if (device_) {
    SDL_ClearQueuedAudio(device_);
    SDL_PauseAudioDevice(device_, 0);
  }
}

void DesktopMicrophone::stop() {
  capturing_ = false;
  if (device_) SDL_PauseAudioDevice(device_, 1);
  pending_.clear();
}

bool DesktopMicrophone::feed_wav(const std::string& path, std::string* error) {
  auto samples = load_wav_mono_44100(path, error);
  if (samples.empty()) return false;
  feed_samples(std::move(samples));
  return true;
}

void DesktopMicrophone::feed_samples(std::vector<float> samples) {
  fed_.insert(fed_.end(), samples.begin(), samples.end());
}

void DesktopMicrophone::deliver(const float* samples, int count) {
  std::vector<float> block(samples, samples + count);
  double g = std::clamp(gain_, 0.0, 100.0) / 50.0;
  for (float& s : block) s = std::clamp(static_cast<float>(s * g), -1.0f, 1.0f);
  activity_ = activity_of_block(samples, count, gain_);
  if (on_block_) {
    auto fn = on_block_;  // the handler may stop or restart the capture
    fn(block.data(), count);
  }
}

void DesktopMicrophone::service() {
  if (!permission_waiting_.empty()) {
    permission_ = MicPermission::Granted;
    auto waiting = std::move(permission_waiting_);
    permission_waiting_.clear();
    for (auto& fn : waiting)
      if (fn) fn(true);
  }
  if (!capturing_) return;

  // Samples from the device, or silence paced by the clock when there is none.
  size_t before = pending_.size();
  if (device_) {
    float tmp[4096];
    for (;;) {
      Uint32 got = SDL_DequeueAudio(device_, tmp, sizeof tmp);
      if (got == 0) break;
      pending_.insert(pending_.end(), tmp, tmp + got / sizeof(float));
    }
  } else {
    const double seconds =
        clock_ms_
            ? (clock_ms_() - clock_started_ms_) / 1000
            : std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    auto due = static_cast<int64_t>(seconds * kSampleRate);
    if (due > paced_frames_) {
      pending_.insert(pending_.end(), static_cast<size_t>(due - paced_frames_), 0.0f);
      paced_frames_ = due;
    }
  }
  // A fed WAV replaces what was just captured, sample for sample, until it runs out.
  for (size_t i = before; i < pending_.size() && !fed_.empty(); ++i) {
    pending_[i] = fed_.front();
    fed_.pop_front();
  }
  size_t whole = pending_.size() / kBlockFrames * kBlockFrames;
  if (whole == 0) return;
  std::vector<float> blocks(pending_.begin(), pending_.begin() + static_cast<long>(whole));
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(whole));
  // The handler may stop (or stop and restart) the capture: nothing after a stop is delivered.
  uint64_t run = run_;
  for (size_t off = 0; off < whole && capturing_ && run == run_; off += kBlockFrames)
    deliver(blocks.data() + off, kBlockFrames);
}

}  // namespace jr::platform::desktop

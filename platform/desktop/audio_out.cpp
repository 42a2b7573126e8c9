// Feeds the SDL output queue from the mixer on the main thread. SDL's own thread only drains
// the queue; no app state is touched there.
#include "platform/desktop/audio_out.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace jr::platform::desktop {

DesktopAudioOut::DesktopAudioOut(int block_frames, int ahead_frames)
    : block_frames_(block_frames), ahead_frames_(std::max(ahead_frames, block_frames)) {
  // The block buffer serves the device and, without one, the silent consumption in service().
  buffer_.resize(static_cast<size_t>(block_frames_) * 2);
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "jokeradio: no sound output (%s)\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(block_frames_);
  want.callback = nullptr;  // queue mode
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    std::fprintf(stderr, "jokeradio: no sound output (%s)\n", SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

DesktopAudioOut::~DesktopAudioOut() {
  if (device_) SDL_CloseAudioDevice(device_);
}

int64_t DesktopAudioOut::frames_played() const {
  if (!device_ || clock_ms_) return queued_total_;
  int64_t queued = SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float));
  return std::max<int64_t>(0, queued_total_ - queued);
}

void DesktopAudioOut::pause(bool on) {
  if (device_) SDL_PauseAudioDevice(device_, on ? 1 : 0);
}

void DesktopAudioOut::service(Mixer& mixer) {
  if (!device_ || clock_ms_) {
    // Without a device the sound is consumed as it is made, so the app's clock-driven
    // features (positions, ends of sounds) still move.
    double seconds = 0;
    if (clock_ms_) {
      const double now_ms = clock_ms_();
      if (queued_total_ == 0) clock_started_ms_ = now_ms;
      seconds = (now_ms - clock_started_ms_) / 1000;
    } else {
      auto now = std::chrono::steady_clock::now();
      if (queued_total_ == 0) started_ = now;
      seconds = std::chrono::duration<double>(now - started_).count();
    }
    auto heard = static_cast<int64_t>(seconds * kSampleRate);
    while (queued_total_ < heard + block_frames_) {
      mixer.render(buffer_.data(), block_frames_);
      queued_total_ += block_frames_;
    }
    mixer.played(std::min(heard, queued_total_));
    return;
  }
  int64_t queued = SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float));
  if (queued == 0 && queued_total_ > 0) {
    if (!dry_) ++underruns_;
    dry_ = true;
  }
  mixer.played(queued_total_ - queued);
  if (mixer.active_channels() == 0) {
    // Silence: the device drains what is queued and then plays zeros of its own, so the loop
    // may sleep. The mixer's count of frames stays in step with the queued ones.
    dry_ = true;
    return;
  }
  while (queued < ahead_frames_) {
    mixer.render(buffer_.data(), block_frames_);
    if (SDL_QueueAudio(device_, buffer_.data(),
                       static_cast<Uint32>(buffer_.size() * sizeof(float))) != 0)
      break;
    queued += block_frames_;
    queued_total_ += block_frames_;
    dry_ = false;
  }
}

double DesktopAudioOut::ms_until_service(const Mixer& mixer) const {
  if (mixer.active_channels() == 0) return std::numeric_limits<double>::infinity();
  if (!device_) return 1000.0 * block_frames_ / kSampleRate;
  const int64_t queued = SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float));
  return std::max<double>(
      1.0, static_cast<double>(queued - 2 * int64_t{block_frames_}) * 1000.0 / kSampleRate);
}

}  // namespace jr::platform::desktop

// MP3 decoding with libmpg123: reads the file from memory through a replaced reader, asks the
// library for 44,100 Hz stereo float output and copies each decoded MPEG frame once.
#include "platform/audio/mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace jr::platform {

DecodedSound::DecodedSound(std::vector<float> interleaved_stereo, int64_t bytes_total)
    : samples_(std::move(interleaved_stereo)), bytes_total_(bytes_total) {
  if (samples_.size() % 2 != 0) samples_.pop_back();
  frames_ = static_cast<int64_t>(samples_.size() / 2);
}

int64_t DecodedSound::extract(float* out, int64_t start_frame, int64_t frames) const {
  if (start_frame < 0 || frames <= 0 || start_frame >= frames_) return 0;
  const int64_t n = std::min(frames, frames_ - start_frame);
  std::memcpy(out, samples_.data() + start_frame * 2, static_cast<size_t>(n) * 2 * sizeof(float));
  return n;
}

namespace {

// The bytes being decoded, read by libmpg123 through the replaced reader.
struct MemoryReader {
  const uint8_t* data;
  int64_t size;
  int64_t pos;
};

mpg123_ssize_t read_memory(void* handle, void* buf, size_t count) {
  auto* m = static_cast<MemoryReader*>(handle);
  const int64_t n = std::min<int64_t>(static_cast<int64_t>(count), m->size - m->pos);
  if (n <= 0) return 0;
  std::memcpy(buf, m->data + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t seek_memory(void* handle, off_t offset, int whence) {
  auto* m = static_cast<MemoryReader*>(handle);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = m->pos;
  else if (whence == SEEK_END) base = m->size;
  else if (whence != SEEK_SET) return -1;
  const int64_t target = base + static_cast<int64_t>(offset);
  if (target < 0 || target > m->size) return -1;
  m->pos = target;
  return static_cast<off_t>(target);
}

struct HandleCloser {
  void operator()(mpg123_handle* h) const {
    mpg123_close(h);
    mpg123_delete(h);
  }
};

DecodeResult failure(std::string text) { return DecodeResult{nullptr, std::move(text)}; }

// A stream whose encoder wrote an Info header announces its length; decoding that ends this
// many output frames short of it is a cut-off file (two MPEG frames at 11,025 Hz, widened).
constexpr int64_t kTruncationSlack = 2304;

}  // namespace

DecodeResult decode_mp3(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  if (bytes.empty()) return failure("empty MP3 file");

  static std::once_flag init_once;
  std::call_once(init_once, [] { mpg123_init(); });  // a no-op on current libmpg123

  int err = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleCloser> mh(mpg123_new(nullptr, &err));
  if (!mh) return failure(std::string("MP3 decoder unavailable: ") + mpg123_plain_strerror(err));

  // Float output straight from the synthesis, stereo only (mono streams are duplicated into both
  // channels by the decoder), 44,100 Hz only (other rates go through its resampler).
  mpg123_param(mh.get(), MPG123_ADD_FLAGS,
               MPG123_FORCE_FLOAT | MPG123_FORCE_STEREO | MPG123_QUIET | MPG123_GAPLESS, 0.0);
  mpg123_format_none(mh.get());
  if (mpg123_format(mh.get(), kOutputRate, MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK)
    return failure("MP3 decoder cannot produce float output");

  MemoryReader reader{bytes.data(), static_cast<int64_t>(bytes.size()), 0};
  if (mpg123_replace_reader_handle(mh.get(), read_memory, seek_memory, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh.get(), &reader) != MPG123_OK)
    return failure(std::string("cannot open MP3: ") + mpg123_strerror(mh.get()));

  std::vector<float> samples;
  int64_t announced_frames = -1;  // from the encoder's Info header, when there is one
  std::string stop_reason;        // libmpg123's words when it gave up before the end
  bool format_ok = false;

  for (;;) {
    off_t frame_num = 0;
    unsigned char* audio = nullptr;
    size_t audio_bytes = 0;
    const int rc = mpg123_decode_frame(mh.get(), &frame_num, &audio, &audio_bytes);
    if (rc == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(mh.get(), &rate, &channels, &encoding);
      if (rate != kOutputRate || channels != 2 || encoding != MPG123_ENC_FLOAT_32) {
        mpg123_frameinfo info{};
        mpg123_info(mh.get(), &info);
        return failure("unsupported sample rate " + std::to_string(info.rate));
      }
      format_ok = true;
      if (announced_frames < 0) {
        long delay = -1;
        double unused = 0;
        const off_t length = mpg123_length(mh.get());
        if (mpg123_getstate(mh.get(), MPG123_ENC_DELAY, &delay, &unused) == MPG123_OK &&
            delay >= 0 && length > 0)
          announced_frames = static_cast<int64_t>(length);
        // Reserve the whole sound once, so that decoding copies each frame exactly once.
        if (length > 0 && static_cast<int64_t>(length) <= limits.max_frames)
          samples.reserve(static_cast<size_t>(length) * 2 + 4096);
      }
    }
    if (audio_bytes > 0 && format_ok) {
      const size_t floats = audio_bytes / sizeof(float);
      if (static_cast<int64_t>((samples.size() + floats) / 2) > limits.max_frames)
        return failure("MP3 too long (over " + std::to_string(limits.max_frames / kOutputRate / 60) +
                       " minutes)");
      const size_t old = samples.size();
      samples.resize(old + floats);
      std::memcpy(samples.data() + old, audio, floats * sizeof(float));
    }
    if (rc == MPG123_DONE) break;
    if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
      if (rc == MPG123_BAD_OUTFORMAT) {
        mpg123_frameinfo info{};
        mpg123_info(mh.get(), &info);
        return failure("unsupported sample rate " + std::to_string(info.rate));
      }
      stop_reason = mpg123_strerror(mh.get());
      break;  // junk or damage: keep the frames decoded so far, judged below
    }
  }

  const int64_t frames = static_cast<int64_t>(samples.size() / 2);
  if (frames == 0) {
    return failure(stop_reason.empty() ? "not an MP3 file (no audio frames found)"
                                       : "not an MP3 file (" + stop_reason + ")");
  }
  if (announced_frames > 0 && frames + kTruncationSlack < announced_frames) {
    return failure("truncated MP3 (" + std::to_string(frames) + " of " +
                   std::to_string(announced_frames) + " frames)");
  }
  return DecodeResult{
      std::make_shared<const DecodedSound>(std::move(samples), static_cast<int64_t>(bytes.size())),
      {}};
}

}  // namespace jr::platform

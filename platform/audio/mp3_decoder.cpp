// MP3 decoding with libmpg123: reads the file from memory through a replaced reader, asks the
// library for 44,100 Hz stereo float output and has it write every frame straight into the sound.
#include "platform/audio/mp3_decoder.h"

#include <mpg123.h>
#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/audio/mpg123_memory.h"

namespace jr::platform {

namespace {

DecodeResult failure(std::string text) {
  return DecodeResult{nullptr, std::move(text)};
}

DecodeResult too_long(const DecodeLimits& limits) {
  return failure(mpg123_memory::too_long_text(limits.max_frames, kOutputRate));
}

// A decoded joke is tens of MB of fresh memory: faulting it in 4 KB pages costs about half as
// much as the decoding itself, so large buffers ask the kernel for huge pages where it has them.
void prefer_huge_pages(void* p, size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

// The decoded floats: a malloc block that only grows while decoding.
struct SampleBuffer {
  float* p = nullptr;
  size_t cap = 0;   // floats
  size_t used = 0;  // floats
  SampleBuffer() = default;
  SampleBuffer(const SampleBuffer&) = delete;
  SampleBuffer& operator=(const SampleBuffer&) = delete;
  ~SampleBuffer() { std::free(p); }
  bool reserve(size_t floats) {
    if (floats <= cap) return true;
    void* q = std::realloc(p, floats * sizeof(float));
    if (q == nullptr) return false;
    p = static_cast<float*>(q);
    cap = floats;
    prefer_huge_pages(p, cap * sizeof(float));
    return true;
  }
  void reserve_exact(size_t floats) {  // gives back the unused tail
    if (floats == 0 || floats >= cap) return;
    if (void* q = std::realloc(p, floats * sizeof(float))) {
      p = static_cast<float*>(q);
      cap = floats;
    }
  }
  std::unique_ptr<float[], DecodedSound::MallocBuffer> release() {
    std::unique_ptr<float[], DecodedSound::MallocBuffer> r(p);
    p = nullptr;
    cap = used = 0;
    return r;
  }
};

}  // namespace

DecodeResult decode_mp3(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  if (bytes.empty()) return failure("empty MP3 file");

  std::string handle_error;
  mpg123_memory::Handle mh = mpg123_memory::new_handle(handle_error);
  if (!mh) return failure(handle_error);

  // Float output straight from the synthesis, stereo only (mono streams are duplicated into both
  // channels by the decoder), 44,100 Hz only (other rates go through its resampler).
  mpg123_param(mh.get(), MPG123_ADD_FLAGS,
               MPG123_FORCE_FLOAT | MPG123_FORCE_STEREO | MPG123_QUIET | MPG123_GAPLESS, 0.0);
  mpg123_format_none(mh.get());
  if (mpg123_format(mh.get(), kOutputRate, MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK)
    return failure("MP3 decoder cannot produce float output");

  mpg123_memory::Reader reader{bytes.data(), static_cast<int64_t>(bytes.size()), 0};
  if (!mpg123_memory::open(mh.get(), reader))
    return failure(std::string("cannot open MP3: ") + mpg123_strerror(mh.get()));

  // The sound is decoded straight into one growing malloc buffer (libmpg123 writes each MPEG
  // frame into it through mpg123_replace_buffer), so no frame is copied after decoding. The
  // first guess covers 128 kbps; the Info header's length, once known, sets the size exactly.
  // Pages not written are never touched, and realloc moves large blocks without copying.
  SampleBuffer out;
  const size_t margin = std::max(mpg123_safe_buffer(), size_t{1} << 16) / sizeof(float);
  if (!out.reserve(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(bytes.size()) * 3,
                                                         limits.max_frames)) *
                       2 +
                   margin))
    return failure("out of memory for the decoded sound");

  int64_t announced_frames = -1;  // from the encoder's Info header, when there is one
  std::string stop_reason;        // libmpg123's words when it gave up before the end
  bool format_ok = false;
  bool sized = false;

  for (;;) {
    if (out.cap - out.used < margin && !out.reserve(out.cap + out.cap / 2 + margin))
      return failure("out of memory for the decoded sound");
    float* dst = out.p + out.used;
    if (mpg123_replace_buffer(mh.get(), reinterpret_cast<unsigned char*>(dst),
                              (out.cap - out.used) * sizeof(float)) != MPG123_OK)
      return failure(std::string("MP3 decoder error: ") + mpg123_strerror(mh.get()));
    off_t frame_num = 0;
    unsigned char* audio = nullptr;
    size_t audio_bytes = 0;
    const int rc = mpg123_decode_frame(mh.get(), &frame_num, &audio, &audio_bytes);
    if (rc == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(mh.get(), &rate, &channels, &encoding);
      if (rate != kOutputRate || channels != 2 || encoding != MPG123_ENC_FLOAT_32) {
        return failure("unsupported sample rate " +
                       std::to_string(mpg123_memory::stream_rate(mh.get())));
      }
      format_ok = true;
      if (!sized) {
        sized = true;
        long delay = -1;
        double unused = 0;
        const off_t length = mpg123_length(mh.get());
        if (mpg123_getstate(mh.get(), MPG123_ENC_DELAY, &delay, &unused) == MPG123_OK &&
            delay >= 0 && length > 0) {
          announced_frames = static_cast<int64_t>(length);
          if (announced_frames > limits.max_frames) return too_long(limits);
          if (!out.reserve(static_cast<size_t>(length) * 2 + 2 * margin))
            return failure("out of memory for the decoded sound");
        }
      }
    }
    if (audio_bytes > 0 && format_ok) {
      const size_t floats = audio_bytes / sizeof(float);
      if (static_cast<int64_t>((out.used + floats) / 2) > limits.max_frames)
        return too_long(limits);
      if (audio != reinterpret_cast<unsigned char*>(out.p + out.used))
        std::memmove(out.p + out.used, audio, floats * sizeof(float));
      out.used += floats;
    }
    if (rc == MPG123_DONE) break;
    if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
      if (rc == MPG123_BAD_OUTFORMAT) {
        return failure("unsupported sample rate " +
                       std::to_string(mpg123_memory::stream_rate(mh.get())));
      }
      stop_reason = mpg123_strerror(mh.get());
      break;  // junk or damage: keep the frames decoded so far, judged below
    }
  }

  const int64_t frames = static_cast<int64_t>(out.used / 2);
  if (frames == 0) {
    return failure(mpg123_memory::no_frames_text(stop_reason));
  }
  if (announced_frames > 0 && frames + mpg123_memory::kTruncationSlack < announced_frames)
    return failure(mpg123_memory::truncated_text(frames, announced_frames));
  out.reserve_exact(static_cast<size_t>(frames) * 2);
  return DecodeResult{std::make_shared<const DecodedSound>(out.release(), frames,
                                                           static_cast<int64_t>(bytes.size())),
                      {}};
}

}  // namespace jr::platform

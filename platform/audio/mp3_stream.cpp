// Streamed MP3 decoding with libmpg123 over the file in memory: a header scan at open for the
// exact length, then a ring of decoded frames that reads fill on their own thread when they
// miss and that a worker job keeps full ahead of the reader.
#include "platform/audio/mp3_stream.h"

#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/audio/mpg123_memory.h"

namespace jr::platform {

namespace {

// MPEG frames before a seek's target that libmpg123 decodes and drops, so that the bit
// reservoir and the synthesis filters are filled as a decoding from the start fills them: the
// reservoir reaches 511 bytes back, which is 21 frames at the smallest (8 kbps at 24 kHz).
constexpr long kSeekPreroll = 24;
// The synthesis filter's window turns every 16 blocks of 32 samples: every 4 MPEG frames of 1,152
// samples, every 8 of 576. A decoding that starts on another step of the turn than the decoding
// from the first frame gives floats that differ in the last bit, so a seek's preroll is
// lengthened to start on a multiple of 8.
constexpr off_t kSynthesisTurn = 8;

// A read this far past the window's end decodes forward to it instead of seeking.
constexpr int64_t kForwardGap = kOutputRate / 2;

class Mp3Stream final : public FrameSource, public std::enable_shared_from_this<Mp3Stream> {
 public:
  Mp3Stream(std::shared_ptr<const std::vector<uint8_t>> mp3, StreamOptions options)
      : mp3_(std::move(mp3)), options_(std::move(options)) {
    reader_ = {mp3_->data(), static_cast<int64_t>(mp3_->size()), 0};
  }

  // Opens the stream; on failure returns the text decode_mp3 would give.
  std::string open();

  int64_t frames() const override { return frames_.load(std::memory_order_acquire); }
  int64_t extract(float* out, int64_t start_frame, int64_t frames) const override;

 private:
  // These run with m_ held; top_up takes it itself, one MPEG frame at a time.
  bool decode_one() const;                        // one MPEG frame into the ring; false at the end
  void ensure(int64_t start, int64_t end) const;  // frames [start, end) held, as far as any
  void seek_to(int64_t frame) const;
  void copy_out(float* out, int64_t start, int64_t n) const;
  void maybe_top_up() const;
  void top_up() const;  // the worker's job: fill the window ahead of the last read

  std::shared_ptr<const std::vector<uint8_t>> mp3_;
  StreamOptions options_;
  mutable mpg123_memory::Reader reader_;  // declared before mh_: outlives the handle reading it
  mpg123_memory::Handle mh_;
  int channels_ = 2;
  mutable std::atomic<int64_t> frames_{0};

  // The seek index of the scan at open, handed to the handle when a seek opens it afresh (a
  // second scan of the whole file would cost the seek more than its decoding).
  std::vector<off_t> index_;
  off_t index_step_ = 1;
  mutable std::mutex m_;
  mutable std::vector<float> ring_;  // window_frames x channels_ floats
  mutable int64_t capacity_ = 0;     // frames the ring holds
  mutable int64_t begin_ = 0;        // first frame held
  mutable int64_t end_ = 0;          // one past the last frame held: where the decoder stands
  mutable int64_t read_end_ = 0;     // one past the last frame read
  mutable bool ended_ = false;       // the decoder has nothing more
  mutable bool topping_up_ = false;  // a job is queued or running
};

std::string Mp3Stream::open() {
  if (mp3_->empty()) return "empty MP3 file";
  std::string error;
  mh_ = mpg123_memory::new_handle(error);
  if (!mh_) return error;
  mpg123_handle* mh = mh_.get();
  // Float straight from the synthesis, at 44,100 Hz (other rates through libmpg123's resampler),
  // with the channels the file has.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET | MPG123_GAPLESS, 0.0);
  mpg123_param(mh, MPG123_PREFRAMES, kSeekPreroll, 0.0);
  mpg123_format_none(mh);
  if (mpg123_format(mh, kOutputRate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK)
    return "MP3 decoder cannot produce float output";
  if (!mpg123_memory::open(mh, reader_))
    return std::string("cannot open MP3: ") + mpg123_strerror(mh);

  long rate = 0;
  int channels = 0, encoding = 0;
  const int got_format = mpg123_getformat(mh, &rate, &channels, &encoding);
  if (got_format == MPG123_BAD_OUTFORMAT ||
      (got_format == MPG123_OK && (rate != kOutputRate || encoding != MPG123_ENC_FLOAT_32)))
    return "unsupported sample rate " + std::to_string(mpg123_memory::stream_rate(mh));
  if (got_format != MPG123_OK) return mpg123_memory::no_frames_text(mpg123_strerror(mh));
  channels_ = channels == 1 ? 1 : 2;
  // Later frames of another channel count are brought to this one.
  mpg123_format_none(mh);
  mpg123_format(mh, kOutputRate, channels_ == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (channels_ == 2) mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO, 0.0);

  // The length an Info header announces, then the length the frames really give.
  long delay = -1;
  double unused = 0;
  int64_t announced = -1;
  if (mpg123_getstate(mh, MPG123_ENC_DELAY, &delay, &unused) == MPG123_OK && delay >= 0)
    announced = static_cast<int64_t>(mpg123_length(mh));
  if (announced > options_.limits.max_frames)
    return mpg123_memory::too_long_text(options_.limits.max_frames, kOutputRate);
  if (mpg123_scan(mh) != MPG123_OK) return mpg123_memory::no_frames_text(mpg123_strerror(mh));
  const int64_t total = static_cast<int64_t>(mpg123_length(mh));
  if (total <= 0) return mpg123_memory::no_frames_text("");
  if (total > options_.limits.max_frames)
    return mpg123_memory::too_long_text(options_.limits.max_frames, kOutputRate);
  if (announced > 0 && total + mpg123_memory::kTruncationSlack < announced)
    return mpg123_memory::truncated_text(total, announced);
  frames_.store(total, std::memory_order_release);
  off_t* offsets = nullptr;
  size_t fill = 0;
  if (mpg123_index(mh, &offsets, &index_step_, &fill) == MPG123_OK && offsets != nullptr)
    index_.assign(offsets, offsets + fill);

  capacity_ = std::max<int64_t>(options_.window_frames, 2 * 4608);
  options_.ahead_frames = std::clamp<int64_t>(options_.ahead_frames, 0, capacity_ / 2);
  ring_.assign(static_cast<size_t>(capacity_ * channels_), 0.0f);
  // The first frames are decoded at the first read: opening decodes nothing.
  return {};
}

bool Mp3Stream::decode_one() const {
  if (ended_) return false;
  off_t frame_num = 0;
  unsigned char* audio = nullptr;
  size_t bytes = 0;
  const int rc = mpg123_decode_frame(mh_.get(), &frame_num, &audio, &bytes);
  const int64_t total = frames();
  int64_t n = static_cast<int64_t>(bytes / sizeof(float)) / channels_;
  n = std::min(n, total - end_);
  const auto* src = reinterpret_cast<const float*>(audio);
  for (int64_t done = 0; done < n;) {
    const int64_t at = end_ % capacity_;
    const int64_t piece = std::min(n - done, capacity_ - at);
    std::memcpy(ring_.data() + at * channels_, src + done * channels_,
                static_cast<size_t>(piece * channels_) * sizeof(float));
    done += piece;
    end_ += piece;
  }
  begin_ = std::max(begin_, end_ - capacity_);
  if (end_ >= total) ended_ = true;
  if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
    // The end, or damage the header scan did not see: the sound ends where decoding did.
    ended_ = true;
    if (end_ < total) frames_.store(end_, std::memory_order_release);
  }
  return !ended_;
}

void Mp3Stream::seek_to(int64_t frame) const {
  mpg123_handle* mh = mh_.get();
  // Where the MPEG frame that holds `frame` is, then the stream opened afresh (only that turns
  // the synthesis filter back to its first step) and the seek made with a preroll that starts
  // on the filter's turn, as the decoding from the first frame does.
  mpg123_param(mh, MPG123_PREFRAMES, kSeekPreroll, 0.0);
  off_t at = mpg123_seek(mh, static_cast<off_t>(frame), SEEK_SET);
  if (at >= 0) {
    const off_t first = mpg123_tellframe(mh) - kSeekPreroll;
    const long extra = first > 0 ? static_cast<long>(first % kSynthesisTurn) : 0;
    mpg123_close(mh);
    reader_.pos = 0;
    at = -1;
    // The length and the index of the first scan stand (the bytes are the same): with the
    // index given back the seek needs no second scan.
    auto indexed = [&] {
      if (index_.empty()) return mpg123_scan(mh) == MPG123_OK;
      return mpg123_set_index(mh, const_cast<off_t*>(index_.data()), index_step_, index_.size()) ==
             MPG123_OK;
    };
    if (mpg123_memory::open(mh, reader_) && indexed()) {
      mpg123_param(mh, MPG123_PREFRAMES, kSeekPreroll + extra, 0.0);
      at = mpg123_seek(mh, static_cast<off_t>(frame), SEEK_SET);
    }
  }
  begin_ = end_ = at >= 0 ? static_cast<int64_t>(at) : frames();
  ended_ = at < 0 || end_ >= frames();
}

void Mp3Stream::ensure(int64_t start, int64_t end) const {
  if (start < begin_ || start > end_ + kForwardGap) seek_to(start);
  while (end_ < end && decode_one()) {
  }
}

void Mp3Stream::copy_out(float* out, int64_t start, int64_t n) const {
  for (int64_t f = start; f < start + n;) {
    const int64_t at = f % capacity_;
    const int64_t piece = std::min(start + n - f, capacity_ - at);
    const float* src = ring_.data() + at * channels_;
    float* dst = out + (f - start) * 2;
    if (channels_ == 2) {
      std::memcpy(dst, src, static_cast<size_t>(piece) * 2 * sizeof(float));
    } else {
      for (int64_t i = 0; i < piece; ++i) dst[2 * i] = dst[2 * i + 1] = src[i];
    }
    f += piece;
  }
}

int64_t Mp3Stream::extract(float* out, int64_t start_frame, int64_t frames) const {
  std::lock_guard<std::mutex> lock(m_);
  const int64_t total = this->frames();
  if (start_frame < 0 || frames <= 0 || start_frame >= total) return 0;
  int64_t want = std::min(frames, total - start_frame);
  int64_t got = 0;
  // Pieces of half the window, so that decoding one never drops frames it has to hand out.
  while (got < want) {
    const int64_t from = start_frame + got;
    const int64_t piece = std::min(want - got, capacity_ / 2);
    ensure(from, from + piece);
    const int64_t n = std::clamp<int64_t>(std::min(end_, from + piece) - from, 0, piece);
    copy_out(out + got * 2, from, n);
    got += n;
    if (n < piece) break;  // the sound ended early
    want = std::min(want, this->frames() - start_frame);
  }
  read_end_ = start_frame + got;
  maybe_top_up();
  return got;
}

void Mp3Stream::maybe_top_up() const {
  if (!options_.post || topping_up_ || ended_) return;
  if (end_ - read_end_ >= options_.ahead_frames / 2) return;
  topping_up_ = true;
  std::weak_ptr<const Mp3Stream> weak = weak_from_this();
  options_.post([weak] {
    if (auto self = weak.lock()) self->top_up();
  });
}

void Mp3Stream::top_up() const {
  // One MPEG frame per turn of the lock, so a read on the app thread waits for one at most.
  for (;;) {
    std::lock_guard<std::mutex> lock(m_);
    if (read_end_ < begin_ || read_end_ > end_) {  // the reader went elsewhere: its read seeks
      topping_up_ = false;
      return;
    }
    if (end_ >= read_end_ + options_.ahead_frames || !decode_one()) {
      topping_up_ = false;
      return;
    }
  }
}

}  // namespace

DecodeResult open_mp3_stream(std::shared_ptr<const std::vector<uint8_t>> mp3,
                             StreamOptions options) {
  if (!mp3 || mp3->empty()) return DecodeResult{nullptr, "empty MP3 file"};
  auto stream = std::make_shared<Mp3Stream>(mp3, std::move(options));
  std::string error = stream->open();
  if (!error.empty()) return DecodeResult{nullptr, std::move(error)};
  const auto bytes = static_cast<int64_t>(mp3->size());
  return DecodeResult{std::make_shared<const DecodedSound>(std::move(stream), bytes), {}};
}

}  // namespace jr::platform

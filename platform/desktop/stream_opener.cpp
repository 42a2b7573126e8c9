// Streams an MP3 over HTTP into the mixer: curl's write callback feeds mpg123, which turns
// whatever rate and channel count the station sends into 44,100 Hz stereo float.
#include "platform/desktop/stream_opener.h"

#include <mpg123.h>

#include <algorithm>
#include <deque>

namespace jr::platform::desktop {

namespace {
constexpr size_t kPrebufferFrames = kSampleRate / 2;   // play once half a second is decoded
constexpr size_t kPauseAboveFrames = kSampleRate * 8;  // stop reading when this far ahead
constexpr size_t kResumeBelowFrames = kSampleRate * 4;
constexpr size_t kMaxBytesWithoutSound = 256 * 1024;  // then it is not an MP3 stream
}  // namespace

struct DesktopStreamOpener::State {
  CURL* easy = nullptr;
  mpg123_handle* mh = nullptr;
  std::function<void(const std::string&)> on_failure;
  std::deque<float> pcm;  // interleaved stereo
  size_t fed_bytes = 0;
  size_t decoded_frames = 0;
  bool started = false;  // prebuffer reached
  bool ended = false;    // no more frames will come (end of stream or failure)
  bool paused = false;
  bool source_alive = true;
  std::string error;  // set once: the failure to report
  bool reported = false;

  void fail(const std::string& why) {
    if (error.empty()) error = why;
    ended = true;
  }

  void decode(const unsigned char* data, size_t size) {
    fed_bytes += size;
    if (mpg123_feed(mh, data, size) != MPG123_OK) return fail("the stream cannot be decoded");
    for (;;) {
      off_t num = 0;
      unsigned char* audio = nullptr;
      size_t bytes = 0;
      int r = mpg123_decode_frame(mh, &num, &audio, &bytes);
      if (r == MPG123_NEW_FORMAT) continue;
      if (r == MPG123_NEED_MORE) break;
      if (r != MPG123_OK)
        return fail(std::string("the stream cannot be decoded: ") + mpg123_plain_strerror(r));
      const float* f = reinterpret_cast<const float*>(audio);
      pcm.insert(pcm.end(), f, f + bytes / sizeof(float));
      decoded_frames += bytes / (2 * sizeof(float));
    }
    if (decoded_frames == 0 && fed_bytes > kMaxBytesWithoutSound)
      fail("the stream has no MP3 sound");
  }
};

namespace {
size_t on_stream_data(char* data, size_t size, size_t n, void* user) {
  auto* s = static_cast<DesktopStreamOpener::State*>(user);
  if (!s->source_alive || s->ended) return 0;  // aborts the transfer
  long status = 0;
  curl_easy_getinfo(s->easy, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    s->fail("the stream answered HTTP " + std::to_string(status));
    return 0;
  }
  s->decode(reinterpret_cast<const unsigned char*>(data), size * n);
  return size * n;
}

class StreamSource : public MixerSource {
 public:
  explicit StreamSource(std::shared_ptr<DesktopStreamOpener::State> s) : s_(std::move(s)) {}
  ~StreamSource() override { s_->source_alive = false; }

  int64_t read(float* out, int64_t frames) override {
    auto& st = *s_;
    if (!st.started && (st.pcm.size() / 2 >= kPrebufferFrames || st.ended)) st.started = true;
    int64_t have = st.started ? static_cast<int64_t>(st.pcm.size() / 2) : 0;
    int64_t n = std::min(have, frames);
    std::copy_n(st.pcm.begin(), n * 2, out);
    st.pcm.erase(st.pcm.begin(), st.pcm.begin() + n * 2);
    if (n == frames) return n;
    if (st.ended) return n;  // the stream is over: fewer frames end the channel
    // Waiting for the network: silence keeps the channel alive.
    std::fill(out + n * 2, out + frames * 2, 0.0f);
    if (st.started && n < frames) st.started = false;  // gather a prebuffer again
    return frames;
  }

 private:
  std::shared_ptr<DesktopStreamOpener::State> s_;
};
}  // namespace

DesktopStreamOpener::DesktopStreamOpener(std::string ca_file) : ca_file_(std::move(ca_file)) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
}

DesktopStreamOpener::~DesktopStreamOpener() {
  for (auto& s : streams_) {
    curl_multi_remove_handle(multi_, s->easy);
    curl_easy_cleanup(s->easy);
    mpg123_delete(s->mh);
  }
  curl_multi_cleanup(multi_);
}

std::unique_ptr<MixerSource> DesktopStreamOpener::open(
    const std::string& url, std::function<void(const std::string& error)> on_failure) {
  auto s = std::make_shared<State>();
  s->on_failure = std::move(on_failure);
  int err = MPG123_OK;
  s->mh = mpg123_new(nullptr, &err);
  bool ok = s->mh && mpg123_param(s->mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0) == MPG123_OK &&
            mpg123_format_none(s->mh) == MPG123_OK &&
            mpg123_format(s->mh, kSampleRate, MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK &&
            mpg123_open_feed(s->mh) == MPG123_OK;
  if (!ok) s->fail("the MP3 decoder cannot start");
  s->easy = curl_easy_init();
  curl_easy_setopt(s->easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(s->easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(s->easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(s->easy, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(s->easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(s->easy, CURLOPT_LOW_SPEED_TIME, 30L);
  curl_easy_setopt(s->easy, CURLOPT_WRITEFUNCTION, &on_stream_data);
  curl_easy_setopt(s->easy, CURLOPT_WRITEDATA, s.get());
  if (!ca_file_.empty()) curl_easy_setopt(s->easy, CURLOPT_CAINFO, ca_file_.c_str());
  if (ok) curl_multi_add_handle(multi_, s->easy);
  streams_.push_back(s);
  return std::make_unique<StreamSource>(s);
}

void DesktopStreamOpener::service() {
  for (auto& s : streams_) {
    size_t ahead = s->pcm.size() / 2;
    if (!s->paused && ahead > kPauseAboveFrames) {
      curl_easy_pause(s->easy, CURLPAUSE_RECV);
      s->paused = true;
    } else if (s->paused && ahead < kResumeBelowFrames) {
      s->paused = false;
      curl_easy_pause(s->easy, CURLPAUSE_CONT);
    }
  }
  int running = 0;
  curl_multi_perform(multi_, &running);
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    for (auto& s : streams_) {
      if (s->easy != m->easy_handle) continue;
      if (m->data.result != CURLE_OK && s->source_alive)
        s->fail(std::string("the stream cannot be opened: ") + curl_easy_strerror(m->data.result));
      else if (s->decoded_frames == 0)
        s->fail("the stream ended without sound");
      s->ended = true;
    }
  }
  // Report failures of streams still played, then drop the finished ones.
  std::vector<std::shared_ptr<State>> keep;
  std::vector<std::pair<std::function<void(const std::string&)>, std::string>> reports;
  for (auto& s : streams_) {
    if (!s->error.empty() && !s->reported && s->source_alive) {
      s->reported = true;
      reports.emplace_back(s->on_failure, s->error);
    }
    if (!s->source_alive || s->ended) {
      curl_multi_remove_handle(multi_, s->easy);
      curl_easy_cleanup(s->easy);
      s->easy = nullptr;
      mpg123_delete(s->mh);
      s->mh = nullptr;
    } else {
      keep.push_back(s);
    }
  }
  streams_ = std::move(keep);
  for (auto& [fn, why] : reports)
    if (fn) fn(why);
}

}  // namespace jr::platform::desktop

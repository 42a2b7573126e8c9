// Streams an MP3 over HTTP into the mixer: curl's write callback hands the bytes to the shared
// feed decoder (platform/audio/stream_feed), which makes 44,100 Hz stereo float of them.
#include "platform/desktop/stream_opener.h"

#include <algorithm>

#include "platform/audio/stream_feed.h"

namespace jr::platform::desktop {

// Runs HTTP transfers on one curl multi handle and passes their bytes to decoders that the mixer
// reads. open() creates a State, starts its transfer and returns a source sharing the feed and the
// source_alive flag. Nothing moves until service() is called: it sets pauses, lets curl run the
// write callback, marks finished transfers and drops dead streams. streams_ keeps each State alive
// while curl holds a raw pointer to it.
struct DesktopStreamOpener::State {
  CURL* easy = nullptr;
  std::shared_ptr<StreamFeed> feed = std::make_shared<StreamFeed>();
  std::shared_ptr<bool> source_alive = std::make_shared<bool>(true);
  std::function<void(const std::string&)> on_failure;
  // Mirrors what curl was last told, so curl_easy_pause() is called only on a change.
  bool paused = false;
  bool reported = false;
};

namespace {
// Curl's write callback. Returning anything but size * n makes curl end the transfer with a write
// error, which service() then sees as a finished message.
size_t on_stream_data(char* data, size_t size, size_t n, void* user) {
  auto* s = static_cast<DesktopStreamOpener::State*>(user);
  if (!*s->source_alive || s->feed->ended()) return 0;  // aborts the transfer
  // Curl delivers the body of an error page like any other, so the status is checked before the
  // bytes reach the decoder.
  long status = 0;
  curl_easy_getinfo(s->easy, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    s->feed->fail("the stream answered HTTP " + std::to_string(status));
    return 0;
  }
  s->feed->feed(reinterpret_cast<const unsigned char*>(data), size * n);
  return size * n;
}
}  // namespace

DesktopStreamOpener::DesktopStreamOpener(std::string ca_file) : ca_file_(std::move(ca_file)) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
}

DesktopStreamOpener::~DesktopStreamOpener() {
  for (auto& s : streams_) {
    // Each easy handle leaves the multi handle before it is freed, and the multi handle goes last,
    // the order libcurl asks for.
    curl_multi_remove_handle(multi_, s->easy);
    curl_easy_cleanup(s->easy);
  }
  curl_multi_cleanup(multi_);
}

std::unique_ptr<MixerSource> DesktopStreamOpener::open(
    const std::string& url, std::function<void(const std::string& error)> on_failure) {
  auto s = std::make_shared<State>();
  s->on_failure = std::move(on_failure);
  // A feed that has already ended gets no transfer, but its State still joins streams_, so the
  // next service() reports any error and drops it.
  bool ok = !s->feed->ended();
  s->easy = curl_easy_init();
  curl_easy_setopt(s->easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(s->easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(s->easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(s->easy, CURLOPT_CONNECTTIMEOUT, 15L);
  // There is no limit on total time, since a live stream has no natural end. Instead, less than 1
  // byte per second for 30 seconds ends the transfer.
  curl_easy_setopt(s->easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(s->easy, CURLOPT_LOW_SPEED_TIME, 30L);
  curl_easy_setopt(s->easy, CURLOPT_WRITEFUNCTION, &on_stream_data);
  curl_easy_setopt(s->easy, CURLOPT_WRITEDATA, s.get());
  if (!ca_file_.empty()) curl_easy_setopt(s->easy, CURLOPT_CAINFO, ca_file_.c_str());
  if (ok) curl_multi_add_handle(multi_, s->easy);
  streams_.push_back(s);
  return std::make_unique<StreamFeedSource>(s->feed, s->source_alive);
}

void DesktopStreamOpener::service() {
  for (auto& s : streams_) {
    size_t ahead = s->feed->frames_ahead();
    // Two thresholds keep a stream from switching at each turn: once paused, it resumes only after
    // the frames ahead fall below the lower one.
    if (!s->paused && ahead > StreamFeed::kPauseAboveFrames) {
      curl_easy_pause(s->easy, CURLPAUSE_RECV);
      s->paused = true;
    } else if (s->paused && ahead < StreamFeed::kResumeBelowFrames) {
      s->paused = false;
      // Curl may deliver held-back data from inside this call, so on_stream_data() can run here as
      // well as in curl_multi_perform().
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
      // A transfer cut off because its source is gone is no failure; it takes the end_of_input()
      // path like a normal end.
      if (m->data.result != CURLE_OK && *s->source_alive)
        s->feed->fail(std::string("the stream cannot be opened: ") +
                      curl_easy_strerror(m->data.result));
      else
        s->feed->end_of_input();
    }
  }
  // Report failures of streams still played, then drop the finished ones.
  std::vector<std::shared_ptr<State>> keep;
  // Callbacks are collected and run after streams_ has its final content, because one may call
  // open(), which adds to streams_ and would upset the loop.
  std::vector<std::pair<std::function<void(const std::string&)>, std::string>> reports;
  for (auto& s : streams_) {
    if (!s->feed->error().empty() && !s->reported && *s->source_alive) {
      s->reported = true;
      reports.emplace_back(s->on_failure, s->feed->error());
    }
    if (!*s->source_alive || s->feed->ended()) {
      curl_multi_remove_handle(multi_, s->easy);
      curl_easy_cleanup(s->easy);
      s->easy = nullptr;
    } else {
      keep.push_back(s);
    }
  }
  streams_ = std::move(keep);
  for (auto& [fn, why] : reports)
    if (fn) fn(why);
}

}  // namespace jr::platform::desktop

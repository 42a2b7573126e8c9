// libmpg123 over bytes in memory: a read and a seek on a span, and the handle's lifetime.
#include "platform/audio/mpg123_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace jr::platform::mpg123_memory {

namespace {

// Lets libmpg123 decode from bytes in memory. open() installs the read and seek callbacks below,
// which share the Reader's pos as the stream position, and HandleCloser closes and frees the
// handle at the end of its life. libmpg123 keeps the Reader's address, so the object must stay
// where it is until the handle is gone.
mpg123_ssize_t read_memory(void* handle, void* buf, size_t count) {
  auto* m = static_cast<Reader*>(handle);
  // A read near the end is cut to what is left, and one at the end returns 0, which libmpg123
  // takes as the end of the file.
  const int64_t n = std::min<int64_t>(static_cast<int64_t>(count), m->size - m->pos);
  if (n <= 0) return 0;
  std::memcpy(buf, m->data + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t seek_memory(void* handle, off_t offset, int whence) {
  auto* m = static_cast<Reader*>(handle);
  int64_t base = 0;
  if (whence == SEEK_CUR)
    base = m->pos;
  else if (whence == SEEK_END)
    base = m->size;
  else if (whence != SEEK_SET)
    return -1;
  const int64_t target = base + static_cast<int64_t>(offset);
  // The end itself is a valid position, so SEEK_END with offset 0 yields the size; a refused seek
  // leaves pos where it was.
  if (target < 0 || target > m->size) return -1;
  m->pos = target;
  return static_cast<off_t>(target);
}

}  // namespace

void HandleCloser::operator()(mpg123_handle* h) const {
  mpg123_close(h);
  mpg123_delete(h);
}

Handle new_handle(std::string& error) {
  static std::once_flag init_once;
  std::call_once(init_once, [] { mpg123_init(); });  // a no-op on current libmpg123
  int err = MPG123_OK;
  Handle mh(mpg123_new(nullptr, &err));
  if (!mh) error = std::string("MP3 decoder unavailable: ") + mpg123_plain_strerror(err);
  return mh;
}

bool open(mpg123_handle* mh, Reader& reader) {
  // The callbacks must be in place before the handle is opened, because opening starts to use
  // them.
  return mpg123_replace_reader_handle(mh, read_memory, seek_memory, nullptr) == MPG123_OK &&
         mpg123_open_handle(mh, &reader) == MPG123_OK;
}

long stream_rate(mpg123_handle* mh) {
  mpg123_frameinfo info{};
  mpg123_info(mh, &info);
  return info.rate;
}

std::string too_long_text(int64_t max_frames, int rate) {
  // Both divisions round down: 26,460,000 frames at 44,100 Hz are 600 seconds, so 10 minutes.
  return "MP3 too long (over " + std::to_string(max_frames / rate / 60) + " minutes)";
}

std::string truncated_text(int64_t frames, int64_t announced_frames) {
  return "truncated MP3 (" + std::to_string(frames) + " of " + std::to_string(announced_frames) +
         " frames)";
}

std::string no_frames_text(const std::string& stop_reason) {
  return stop_reason.empty() ? "not an MP3 file (no audio frames found)"
                             : "not an MP3 file (" + stop_reason + ")";
}

}  // namespace jr::platform::mpg123_memory

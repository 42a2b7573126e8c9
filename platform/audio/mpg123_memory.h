// libmpg123 reading an MP3 held in memory: the replaced reader over a byte span, the handle's
// owner, and the texts both decoders give for a refused file.
#pragma once

#include <mpg123.h>

#include <cstdint>
#include <memory>
#include <string>

namespace jr::platform::mpg123_memory {

// The bytes being decoded, read by libmpg123 through the replaced reader. They must outlive
// the handle that reads them.
struct Reader {
  const uint8_t* data = nullptr;
  int64_t size = 0;
  int64_t pos = 0;
};

struct HandleCloser {
  void operator()(mpg123_handle* h) const;
};
using Handle = std::unique_ptr<mpg123_handle, HandleCloser>;

// A new handle (libmpg123 initialised once per process); null with `error` set on failure.
Handle new_handle(std::string& error);

// Points `mh` at `reader` (replacing libmpg123's file reader) and opens the stream.
bool open(mpg123_handle* mh, Reader& reader);

// The MPEG rate of the stream, for "unsupported sample rate N".
long stream_rate(mpg123_handle* mh);

// A stream whose encoder wrote an Info header announces its length; one that ends this many
// output frames short of it is a cut-off file (two MPEG frames at 11,025 Hz, widened).
inline constexpr int64_t kTruncationSlack = 2304;

// The texts of a refused file.
std::string too_long_text(int64_t max_frames, int rate);
std::string truncated_text(int64_t frames, int64_t announced_frames);
std::string no_frames_text(const std::string& stop_reason);

}  // namespace jr::platform::mpg123_memory

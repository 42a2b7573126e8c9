// One zlib stream through zlib's deflate, grown in place as the input arrives.
#include "app/publish/compress.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "app/publish/wav_writer.h"

namespace jr::publish {

// Feeds input through deflate into one growing buffer. ZlibWriter::write hands over pieces, run()
// drains each into `out` with `used` marking the end of the real bytes, and finish() closes the
// stream, trims the buffer and moves it out. After that, both write and finish throw. The two free
// functions each drive one writer from start to end.
struct ZlibWriter::Impl {
  z_stream zs{};
  std::vector<uint8_t> out;
  size_t used = 0;
  bool finished = false;

  // Runs deflate until the pending input is consumed (or, with Z_FINISH, the stream ends).
  void run(int flush) {
    for (;;) {
      // An empty buffer starts at 65536 bytes and later at least doubles, so long streams regrow
      // rarely.
      if (out.size() - used < 16384) out.resize(std::max<size_t>(out.size() * 2, used + 65536));
      const size_t room = std::min<size_t>(out.size() - used, std::numeric_limits<uInt>::max());
      // Set anew on each turn, since the resize may have moved the buffer.
      zs.next_out = out.data() + used;
      zs.avail_out = static_cast<uInt>(room);
      const int rc = deflate(&zs, flush);
      used += room - zs.avail_out;
      if (rc == Z_STREAM_END) return;
      // Z_BUF_ERROR only means that no progress was possible; the loop goes on with fresh room.
      if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::runtime_error("zlib deflate failed");
      // zlib may still hold back output at this point; it comes out with later input or Z_FINISH,
      // which leaves only at Z_STREAM_END.
      if (flush == Z_NO_FLUSH && zs.avail_in == 0) return;
    }
  }
};

ZlibWriter::ZlibWriter(int level, Strategy strategy) : impl_(std::make_unique<Impl>()) {
  const int zs = strategy == Strategy::HuffmanOnly ? Z_HUFFMAN_ONLY : Z_DEFAULT_STRATEGY;
  if (deflateInit2(&impl_->zs, level, Z_DEFLATED, MAX_WBITS, 8, zs) != Z_OK)
    throw std::runtime_error("zlib deflateInit failed");
}

ZlibWriter::~ZlibWriter() {
  deflateEnd(&impl_->zs);
}

void ZlibWriter::reserve_for(size_t input_bytes) {
  // The bound depends on the level and window, so it is asked after deflateInit2. Only the
  // buffer's size changes, not `used`.
  const uLong bound = deflateBound(&impl_->zs, static_cast<uLong>(input_bytes));
  if (impl_->out.size() < bound) impl_->out.resize(bound);
}

void ZlibWriter::write(std::span<const uint8_t> data) {
  if (impl_->finished) throw std::logic_error("zlib stream already finished");
  while (!data.empty()) {
    // avail_in is a uInt, so larger input goes in several pieces.
    const size_t n = std::min<size_t>(data.size(), std::numeric_limits<uInt>::max());
    // zlib takes a non-const pointer but only reads the input.
    impl_->zs.next_in = const_cast<Bytef*>(data.data());
    impl_->zs.avail_in = static_cast<uInt>(n);
    impl_->run(Z_NO_FLUSH);
    data = data.subspan(n);
  }
}

std::vector<uint8_t> ZlibWriter::finish() {
  if (impl_->finished) throw std::logic_error("zlib stream already finished");
  impl_->zs.next_in = nullptr;
  impl_->zs.avail_in = 0;
  impl_->run(Z_FINISH);
  impl_->finished = true;
  // Cuts off the spare room, which would otherwise follow the stream as stray bytes.
  impl_->out.resize(impl_->used);
  return std::move(impl_->out);
}

std::vector<uint8_t> zlib_compress(std::span<const uint8_t> data, int level, Strategy strategy) {
  ZlibWriter w(level, strategy);
  w.reserve_for(data.size());
  w.write(data);
  return w.finish();
}

std::vector<uint8_t> compressed_wav(std::span<const float> take) {
  ZlibWriter z;
  z.reserve_for(kWavHeaderBytes + 2 * take.size());
  write_wav(take, [&z](std::span<const uint8_t> bytes) { z.write(bytes); });
  return z.finish();
}

}  // namespace jr::publish

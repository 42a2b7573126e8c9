// One zlib stream through zlib's deflate, grown in place as the input arrives; or through
// libdeflate at level 1, whichever a measure of the take finds the smaller.
#include "app/publish/compress.h"

#include <zlib.h>
#if JR_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "app/publish/wav_writer.h"

namespace jr::publish {

// Turns bytes into a zlib stream, either piece by piece through ZlibWriter or in one call through
// libdeflate. The writer's state is a z_stream and an output buffer of which only the first `used`
// bytes are stream; write() and finish() both drive run(), which grows the buffer, and finish()
// trims it and gives it away. For a take, compressed_wav() either streams the WAV into a writer
// or, with libdeflate built in, tries both methods on samples and compresses the whole WAV with
// the winner.
struct ZlibWriter::Impl {
  z_stream zs{};
  std::vector<uint8_t> out;
  size_t used = 0;
  bool finished = false;

  // Runs deflate until the pending input is consumed (or, with Z_FINISH, the stream ends).
  void run(int flush) {
    for (;;) {
      // From empty this gives 65536 bytes; with 60000 of them used, only 5536 are left, so the
      // buffer doubles to 131072.
      if (out.size() - used < 16384) out.resize(std::max<size_t>(out.size() * 2, used + 65536));
      const size_t room = std::min<size_t>(out.size() - used, std::numeric_limits<uInt>::max());
      // Set on each round, because the resize may have moved the buffer.
      zs.next_out = out.data() + used;
      zs.avail_out = static_cast<uInt>(room);
      const int rc = deflate(&zs, flush);
      used += room - zs.avail_out;
      if (rc == Z_STREAM_END) return;
      // Z_BUF_ERROR only means no progress was possible in this call, so it does not end the
      // stream.
      if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::runtime_error("zlib deflate failed");
      // deflate may still hold output back here; later calls deliver it. With Z_FINISH only
      // Z_STREAM_END ends the loop.
      if (flush == Z_NO_FLUSH && zs.avail_in == 0) return;
    }
  }
};

ZlibWriter::ZlibWriter(int level, Strategy strategy) : impl_(std::make_unique<Impl>()) {
  const int zs = strategy == Strategy::HuffmanOnly ? Z_HUFFMAN_ONLY : Z_DEFAULT_STRATEGY;
  // Positive MAX_WBITS asks for the zlib header and Adler-32 trailer; a negative value would give
  // raw deflate data.
  if (deflateInit2(&impl_->zs, level, Z_DEFLATED, MAX_WBITS, 8, zs) != Z_OK)
    throw std::runtime_error("zlib deflateInit failed");
}

ZlibWriter::~ZlibWriter() {
  deflateEnd(&impl_->zs);
}

void ZlibWriter::reserve_for(size_t input_bytes) {
  const uLong bound = deflateBound(&impl_->zs, static_cast<uLong>(input_bytes));
  // Resizes rather than reserves, since run() measures its room by out.size().
  if (impl_->out.size() < bound) impl_->out.resize(bound);
}

void ZlibWriter::write(std::span<const uint8_t> data) {
  if (impl_->finished) throw std::logic_error("zlib stream already finished");
  while (!data.empty()) {
    // avail_in is a uInt, so longer input goes in parts; run() returns only once a part is
    // consumed.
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
  impl_->out.resize(impl_->used);
  // out is a member, so without the move it would be copied.
  return std::move(impl_->out);
}

std::vector<uint8_t> zlib_compress(std::span<const uint8_t> data, int level, Strategy strategy) {
  ZlibWriter w(level, strategy);
  w.reserve_for(data.size());
  w.write(data);
  return w.finish();
}

bool has_libdeflate() {
#if JR_HAVE_LIBDEFLATE
  return true;
#else
  return false;
#endif
}

std::vector<uint8_t> compress_with(BodyMethod method, std::span<const uint8_t> data) {
#if JR_HAVE_LIBDEFLATE
  if (method == BodyMethod::Libdeflate1) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(1);
    if (c == nullptr) throw std::runtime_error("libdeflate cannot start");
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(c, data.size()));
    const size_t n = libdeflate_zlib_compress(c, data.data(), data.size(), out.data(), out.size());
    // Freed before the result is checked, so the failure path releases it too.
    libdeflate_free_compressor(c);
    if (n == 0) throw std::runtime_error("libdeflate compress failed");
    out.resize(n);
    return out;
  }
#endif
  (void)method;
  // Without libdeflate in the build, a request for Libdeflate1 ends here as well.
  return zlib_compress(data, 1, Strategy::HuffmanOnly);
}

BodyMethod smaller_method(std::span<const uint8_t> data) {
  if (!has_libdeflate()) return BodyMethod::HuffmanOnly;
  // Four slices of 128 KiB (or the whole when it is small), evenly spread.
  constexpr size_t kSlice = 128 * 1024, kSlices = 4;
  size_t huffman = 0, deflate1 = 0;
  auto measure = [&](std::span<const uint8_t> part) {
    huffman += compress_with(BodyMethod::HuffmanOnly, part).size();
    deflate1 += compress_with(BodyMethod::Libdeflate1, part).size();
  };
  if (data.size() <= kSlice * kSlices) {
    measure(data);
  } else {
    // Places the last slice at the end of the data: for 1048576 bytes the gap is 305834, and the
    // slices start at 0, 305834, 611668 and 917502.
    const size_t gap = (data.size() - kSlice) / (kSlices - 1);
    for (size_t k = 0; k < kSlices; ++k) measure(data.subspan(k * gap, kSlice));
  }
  // A tie goes to HuffmanOnly.
  return deflate1 < huffman ? BodyMethod::Libdeflate1 : BodyMethod::HuffmanOnly;
}

std::vector<uint8_t> compressed_wav(std::span<const float> take) {
  if (has_libdeflate()) {
    const std::vector<uint8_t> wav = encode_wav(take);
    return compress_with(smaller_method(wav), wav);
  }
  ZlibWriter z;
  // Two bytes a sample plus the header; should the stream need more, run() still grows the buffer.
  z.reserve_for(kWavHeaderBytes + 2 * take.size());
  write_wav(take, [&z](std::span<const uint8_t> bytes) { z.write(bytes); });
  return z.finish();
}

}  // namespace jr::publish

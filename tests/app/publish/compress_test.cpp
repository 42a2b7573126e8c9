// The upload body's zlib stream: it inflates back byte for byte, carries the RFC 1950 header
// and the input's Adler-32, and a stream fed in pieces equals the input whole.
#include "app/publish/compress.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "app/publish/wav_writer.h"

namespace jr::publish {
namespace {

std::vector<uint8_t> inflate_all(const std::vector<uint8_t>& z, size_t expected_size) {
  // The spare byte gives the empty input a real buffer, and lets a stream that holds one byte too
  // many show up as a wrong size.
  std::vector<uint8_t> out(expected_size + 1);
  // uncompress reads n as the room available and overwrites it with the length produced, which the
  // resize below relies on.
  uLongf n = static_cast<uLongf>(out.size());
  const int rc = uncompress(out.data(), &n, z.data(), static_cast<uLong>(z.size()));
  EXPECT_EQ(rc, Z_OK);
  out.resize(n);
  return out;
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::vector<uint8_t> noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TEST(Compress, InflatesBackByteExact) {
  // The extremes: nothing, one byte, noise that hardly compresses and is longer than 65,536 bytes,
  // and a long run of zeros that shrinks to very little.
  std::vector<std::vector<uint8_t>> inputs = {
      {}, {0x42}, noise(70000, 1), std::vector<uint8_t>(300000, 0)};
  std::vector<float> take(50000);
  // A sawtooth from -1 to 0.99 in steps of 0.01, repeating after 200 samples, so the WAV case has
  // both a header and patterned sound.
  for (size_t i = 0; i < take.size(); ++i)
    take[i] = static_cast<float>(static_cast<double>(i % 200) / 100.0 - 1);
  inputs.push_back(encode_wav(take));
  for (const auto& in : inputs) {
    const auto z = zlib_compress(in);
    EXPECT_EQ(inflate_all(z, in.size()), in) << in.size();
  }
}

TEST(Compress, StreamHasTheZlibHeaderAndTheAdlerTrailer) {
  const auto in = noise(1000, 2);
  const auto z = zlib_compress(in);
  // Two header bytes and four trailer bytes are the least a stream can have. ASSERT stops here
  // because z[e - 4] would otherwise index before the start.
  ASSERT_GE(z.size(), 6u);
  EXPECT_EQ(z[0] & 0x0F, 8);               // deflate
  // The two header bytes, read as one big-endian number, must divide by 31: 0x78 0x9C is 30876 =
  // 31 * 996.
  EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0);  // header check bits
  EXPECT_EQ(z[1] & 0x20, 0);               // no preset dictionary
  // The inner call with a null buffer returns Adler-32's starting value, 1.
  const uLong adler = adler32(adler32(0, nullptr, 0), in.data(), static_cast<uInt>(in.size()));
  const size_t e = z.size();
  // The trailer is stored high byte first. It covers the uncompressed input, not the deflated
  // bytes.
  const uLong trailer =
      uLong(z[e - 4]) << 24 | uLong(z[e - 3]) << 16 | uLong(z[e - 2]) << 8 | z[e - 1];
  EXPECT_EQ(trailer, adler);
}

TEST(Compress, PiecesMakeOneStreamOfTheWhole) {
  const auto in = noise(200000, 3);
  ZlibWriter w;
  size_t at = 0;
  // Uneven pieces, from a single byte to more than 64 KiB. They add up to 165,584 bytes, and the
  // write after the loop passes the remaining 34,416.
  for (size_t piece : {size_t{1}, size_t{44}, size_t{65536}, size_t{3}, size_t{100000}}) {
    w.write(std::span<const uint8_t>(in.data() + at, piece));
    at += piece;
  }
  w.write(std::span<const uint8_t>(in.data() + at, in.size() - at));
  const auto z = w.finish();
  EXPECT_EQ(inflate_all(z, in.size()), in);
  // finish() closes the stream, so a later write must throw instead of adding bytes after the
  // trailer.
  EXPECT_THROW(w.write(in), std::logic_error);
}

}  // namespace
}  // namespace jr::publish

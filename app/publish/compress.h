// The upload body's compression: one zlib stream (RFC 1950: two-byte header, deflate data,
// Adler-32 of the input), fed piece by piece so the input never has to exist whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace jr::publish {

// PCM voice barely shrinks by matching repeats: Huffman coding alone keeps the ratio of zlib's
// levels within a point (bench/app/encode_bench.cpp measures it) at about a quarter of level
// 6's time.
inline constexpr int kUploadCompressionLevel = 1;
enum class Strategy { Default, HuffmanOnly };
inline constexpr Strategy kUploadStrategy = Strategy::HuffmanOnly;

class ZlibWriter {
 public:
  // level: zlib's 0..9 or -1 (its default). Throws std::runtime_error when zlib cannot start.
  explicit ZlibWriter(int level = kUploadCompressionLevel, Strategy strategy = kUploadStrategy);
  ~ZlibWriter();
  ZlibWriter(const ZlibWriter&) = delete;
  ZlibWriter& operator=(const ZlibWriter&) = delete;

  // Makes room for the stream of `input_bytes` bytes at once (optional; saves regrowth).
  void reserve_for(size_t input_bytes);
  void write(std::span<const uint8_t> data);
  // Ends the stream and hands it over; the writer takes no more input after this.
  std::vector<uint8_t> finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One stream of the whole input.
std::vector<uint8_t> zlib_compress(std::span<const uint8_t> data,
                                   int level = kUploadCompressionLevel,
                                   Strategy strategy = kUploadStrategy);

// The two ways an upload body is made, both one zlib stream the server reads alike: zlib's
// Huffman coding alone, or libdeflate's level 1 (matches too; smaller on clean speech, larger on
// noisy takes, at about the same speed). has_libdeflate() tells whether this build has it.
enum class BodyMethod { HuffmanOnly, Libdeflate1 };
bool has_libdeflate();
std::vector<uint8_t> compress_with(BodyMethod method, std::span<const uint8_t> data);
// The method that makes the smaller stream of `data`, measured on a few slices spread over it
// (about 3 % of it); HuffmanOnly without libdeflate.
BodyMethod smaller_method(std::span<const uint8_t> data);

// The take's upload body: its WAV file (see wav_writer.h) as one zlib stream, by the smaller
// method for the take. Without libdeflate it is written block by block so the uncompressed
// file never exists whole; with it the WAV is made whole first (libdeflate takes its input at
// once). Pure: safe on any thread.
std::vector<uint8_t> compressed_wav(std::span<const float> take);

}  // namespace jr::publish

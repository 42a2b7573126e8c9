// The take's upload body: the whole encode (WAV + one zlib stream) of a three-minute voice-like
// take with zlib at levels 6 and 1, zlib's Huffman-only strategy (what the app sends) and
// libdeflate at level 1; each prints its ratio (percent of the WAV) to compare with its time.
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <cmath>
#include <vector>

#include "app/publish/compress.h"
#include "app/publish/wav_writer.h"

namespace {

using jr::publish::Strategy;

// A wandering harmonic tone under a syllable envelope, over a microphone's noise floor (none
// for the clean take: a quiet room, the silences digital zero).
std::vector<float> make_take(double noise_floor) {
  {
    std::vector<float> s(static_cast<size_t>(180 * 44100));
    double phase = 0;
    uint32_t noise = 12345;
    for (size_t i = 0; i < s.size(); ++i) {
      const double x = static_cast<double>(i) / 44100;
      phase +=
          2 * M_PI * (120 + 30 * std::sin(2 * M_PI * 0.7 * x) + 10 * std::sin(6.2 * x)) / 44100;
      const double env = std::pow(std::max(0.0, std::sin(2 * M_PI * 2.3 * x)), 2) *
                         (0.6 + 0.4 * std::sin(2 * M_PI * 0.13 * x));
      noise = noise * 1664525u + 1013904223u;
      const double floor = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * noise_floor;
      s[i] = static_cast<float>(
          env * (0.3 * std::sin(phase) + 0.15 * std::sin(2 * phase) + 0.05 * std::sin(5 * phase)) +
          floor);
    }
    return s;
  }
}
const std::vector<float>& take() {
  static const std::vector<float> t = make_take(0.007);
  return t;
}
const std::vector<float>& clean_take() {
  static const std::vector<float> t = make_take(0);
  return t;
}

void report(benchmark::State& state, size_t body) {
  const double wav = static_cast<double>(jr::publish::kWavHeaderBytes + 2 * take().size());
  state.counters["ratio_pct"] = 100.0 * static_cast<double>(body) / wav;
}

void zlib_encode(benchmark::State& state, int level, Strategy strategy) {
  size_t body = 0;
  for (auto _ : state) {
    jr::publish::ZlibWriter z(level, strategy);
    z.reserve_for(jr::publish::kWavHeaderBytes + 2 * take().size());
    jr::publish::write_wav(take(), [&z](std::span<const uint8_t> b) { z.write(b); });
    body = z.finish().size();
  }
  report(state, body);
}

void BM_EncodeTake_Zlib6(benchmark::State& s) {
  zlib_encode(s, 6, Strategy::Default);
}
void BM_EncodeTake_Zlib1(benchmark::State& s) {
  zlib_encode(s, 1, Strategy::Default);
}
void BM_EncodeTake_ZlibHuffmanOnly_Sent(benchmark::State& s) {
  zlib_encode(s, 1, Strategy::HuffmanOnly);
}
void BM_EncodeTake_App(benchmark::State& state) {  // compressed_wav, as the worker runs it
  size_t body = 0;
  for (auto _ : state) body = jr::publish::compressed_wav(take()).size();
  report(state, body);
}

// libdeflate compresses a whole buffer: the WAV is made first (its time counts).
void BM_EncodeTake_Libdeflate1(benchmark::State& state) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(1);
  size_t body = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> wav = jr::publish::encode_wav(take());
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(c, wav.size()));
    body = libdeflate_zlib_compress(c, wav.data(), wav.size(), out.data(), out.size());
  }
  libdeflate_free_compressor(c);
  report(state, body);
}

// The same on the clean take: where the matches pay.
void BM_EncodeCleanTake_HuffmanOnly(benchmark::State& state) {
  size_t body = 0;
  const auto wav = jr::publish::encode_wav(clean_take());
  for (auto _ : state)
    body = jr::publish::compress_with(jr::publish::BodyMethod::HuffmanOnly, wav).size();
  report(state, body);
}
void BM_EncodeCleanTake_Libdeflate1(benchmark::State& state) {
  size_t body = 0;
  const auto wav = jr::publish::encode_wav(clean_take());
  for (auto _ : state)
    body = jr::publish::compress_with(jr::publish::BodyMethod::Libdeflate1, wav).size();
  report(state, body);
}
void BM_EncodeCleanTake_App(benchmark::State& state) {
  size_t body = 0;
  for (auto _ : state) body = jr::publish::compressed_wav(clean_take()).size();
  report(state, body);
}

BENCHMARK(BM_EncodeTake_Zlib6)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EncodeTake_Zlib1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EncodeTake_ZlibHuffmanOnly_Sent)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EncodeTake_App)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EncodeTake_Libdeflate1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EncodeCleanTake_HuffmanOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EncodeCleanTake_Libdeflate1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EncodeCleanTake_App)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();

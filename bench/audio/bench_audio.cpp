// Speed of the audio core, in ns per output frame: the pitch shifter block beside libsamplerate's
// SRC_LINEAR and speexdsp's quality-0 resampler at the same ratios, the preview block beside
// SRC_ZERO_ORDER_HOLD, a memcpy of the same bytes, and MP3 decoding beside a bare libmpg123 loop,
// whole and while it plays (opening, reading through, seeking).
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <samplerate.h>
#include <speex/speex_resampler.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/audio/pitch_shifter.h"
#include "app/audio/preview_generator.h"
#include "platform/audio/mp3_decoder.h"
#include "platform/audio/mp3_stream.h"
#include "platform/audio/mpg123_memory.h"
#include "tests/platform/audio/mp3_fixture.h"

namespace {

using jr::audio::BLOCK_SIZE;

// One minute of a stereo voice-like test signal (two sines and a little noise).
const jr::platform::DecodedSound& voice() {
  // Made on the first call and shared afterwards; callers fetch it before their timed loops.
  static const jr::platform::DecodedSound sound = [] {
    const int64_t frames = 60 * 44100;
    std::vector<float> s(static_cast<size_t>(frames) * 2);
    uint32_t seed = 1;
    for (int64_t i = 0; i < frames; ++i) {
      // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same noise in every
      // run.
      seed = seed * 1664525u + 1013904223u;
      // The upper 24 bits divided by 2^24 give 0 up to just under 1, so n lies in [-0.5, 0.5).
      const double n = (seed >> 8) / 16777216.0 - 0.5;
      // At 44100 Hz a step of 0.0627 radians is about 440 Hz; the right channel's 0.0411 is about
      // 288 Hz. The peak stays below 0.43, clear of clipping.
      s[2 * i] = static_cast<float>(0.4 * std::sin(static_cast<double>(i) * 0.0627) + 0.05 * n);
      s[2 * i + 1] = static_cast<float>(0.4 * std::sin(static_cast<double>(i) * 0.0411) + 0.05 * n);
    }
    return jr::platform::DecodedSound(std::move(s), frames / 3);
  }();
  return sound;
}

// Call it after the timed loop, when iterations() holds the full count. The rate flag divides the
// frames by the time and the invert flag turns that over: 1000 iterations of 4096 frames in
// 0.04096 s show as 10 ns.
void per_output_frame(benchmark::State& state, int64_t frames_per_iteration) {
  // Seconds per output frame, shown with an "n" suffix for nanoseconds.
  state.counters["per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(frames_per_iteration),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Benchmark arguments are integers, so ratios are passed in hundredths: 115 means 1.15 input
// frames per output frame.
double rate_arg(const benchmark::State& state) {
  return static_cast<double>(state.range(0)) / 100.0;
}

void BM_PitchShiftBlock(benchmark::State& state) {
  const double R = rate_arg(state);
  const auto& sound = voice();
  jr::audio::PitchShifterState st;
  std::vector<float> out(2 * BLOCK_SIZE);
  for (auto _ : state) {
    const auto b = jr::audio::pitch_shift_block(st, R, sound, out);
    if (b.got < b.need) st.channel_voice_pitch_pos = 0;  // loop the minute of input
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the block's writes as observed, so it cannot drop them.
    benchmark::ClobberMemory();
  }
  per_output_frame(state, BLOCK_SIZE);
}

// The block as a plain loop: w kept by adding R and subtracting 1, frames re-read when j changes.
void BM_PitchShiftPlainLoop(benchmark::State& state) {
  const double R = rate_arg(state);
  const auto& sound = voice();
  std::vector<float> target, out(2 * BLOCK_SIZE);
  double position = 0, pitch_pos = 0;
  for (auto _ : state) {
    // The two spare frames cover the starting fraction and the right-hand neighbour of the last
    // point. For a block of 1000 at R = 1.15, need is 1152; x stays below 1149.85, so the highest
    // frame read is 1150.
    const int64_t need = static_cast<int64_t>(std::ceil(BLOCK_SIZE * R)) + 2;
    // need is constant for a given R, so the buffer grows in the first iteration only.
    if (target.size() < static_cast<size_t>(need) * 2 + 4) target.resize(need * 2 + 4);
    const int64_t got = sound.extract(target.data(), static_cast<int64_t>(pitch_pos), need);
    // A short read fills only part of the block: 230 frames at R = 1.15 give about 200 output
    // frames.
    const int64_t count =
        got == need ? BLOCK_SIZE : static_cast<int64_t>(static_cast<double>(got) / R);
    // x is the read point within target and alpha its fraction; both start from the fraction the
    // previous block ended on, so the phase carries over.
    double alpha = position - std::floor(position), x = alpha;
    // No frame has index -1, so the first pass always loads its pair.
    int64_t prev = -1;
    double l0 = 0, r0 = 0, l1 = 0, r1 = 0;
    int64_t i = 0;
    for (; i < count; ++i) {
      const int64_t j = static_cast<int64_t>(x);
      if (j != prev) {
        l0 = target[2 * j], r0 = target[2 * j + 1], l1 = target[2 * j + 2], r1 = target[2 * j + 3];
        prev = j;
      }
      // Linear interpolation between neighbouring frames: l0 = 0.2, l1 = 0.6 and alpha = 0.25 give
      // 0.3.
      out[2 * i] = static_cast<float>(l0 + alpha * (l1 - l0));
      out[2 * i + 1] = static_cast<float>(r0 + alpha * (r1 - r0));
      x += R;
      // Advances in step with x, and the loop then brings it back below 1. From 0.9 with R = 1.3
      // it reaches 2.2 and needs two subtractions to become 0.2.
      alpha += R;
      while (alpha >= 1.0) alpha -= 1.0;
    }
    // Silence fills what a short read left, so every iteration writes a whole block.
    for (; i < BLOCK_SIZE; ++i) out[2 * i] = out[2 * i + 1] = 0;
    position += BLOCK_SIZE * R;
    // A short read means the sound has ended, and the next block starts from its beginning;
    // position runs on, as only its fraction is used.
    pitch_pos = got < need ? 0 : pitch_pos + static_cast<double>(need);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  per_output_frame(state, BLOCK_SIZE);
}

void BM_SrcLinear(benchmark::State& state) {
  const double R = rate_arg(state);
  const auto in = voice().samples();
  const long in_frames = static_cast<long>(in.size() / 2);
  int err = 0;
  // The converter is created once and keeps its state between blocks, so setup stays out of the
  // timing.
  SRC_STATE* src = src_new(SRC_LINEAR, 2, &err);
  std::vector<float> out(2 * BLOCK_SIZE);
  long pos = 0;
  for (auto _ : state) {
    SRC_DATA d{};
    d.data_in = in.data() + 2 * pos;
    // Offers one block's input plus 64 spare frames, but never more than the signal still holds.
    d.input_frames = std::min<long>(in_frames - pos, static_cast<long>(BLOCK_SIZE * R) + 64);
    d.data_out = out.data();
    d.output_frames = BLOCK_SIZE;
    // libsamplerate's ratio is output over input, the inverse of R: 1.15 becomes about 0.87.
    d.src_ratio = 1.0 / R;
    src_process(src, &d);
    // Advances by what the converter consumed, which can be less than what it was offered.
    pos += d.input_frames_used;
    // Starts over before a full offer no longer fits, so the end of the signal does not shorten
    // the blocks.
    if (in_frames - pos < static_cast<long>(BLOCK_SIZE * R) + 64) pos = 0;
    benchmark::DoNotOptimize(out.data());
  }
  src_delete(src);
  per_output_frame(state, BLOCK_SIZE);
}

void BM_SpeexQuality0(benchmark::State& state) {
  const double R = rate_arg(state);
  const auto in = voice().samples();
  const spx_uint32_t in_frames = static_cast<spx_uint32_t>(in.size() / 2);
  int err = 0;
  // The ratio is expressed as a pair of rates: R = 1.15 declares the input as 50715 Hz against an
  // output of 44100 Hz.
  SpeexResamplerState* sp =
      speex_resampler_init(2, static_cast<spx_uint32_t>(std::lround(44100 * R)), 44100, 0, &err);
  // Skips the filter's leading zeros, so the first output already carries signal.
  speex_resampler_skip_zeros(sp);
  std::vector<float> out(2 * BLOCK_SIZE);
  spx_uint32_t pos = 0;
  int64_t produced = 0;
  for (auto _ : state) {
    // Both lengths work in two directions: they go in as frames available and room for output, and
    // come back as frames consumed and written. They must therefore be set anew for each call.
    spx_uint32_t in_len =
        std::min<spx_uint32_t>(in_frames - pos, static_cast<spx_uint32_t>(BLOCK_SIZE * R) + 64);
    spx_uint32_t out_len = BLOCK_SIZE;
    speex_resampler_process_interleaved_float(sp, in.data() + 2 * pos, &in_len, out.data(),
                                              &out_len);
    pos += in_len;
    produced += out_len;
    if (in_frames - pos < static_cast<spx_uint32_t>(BLOCK_SIZE * R) + 64) pos = 0;
    benchmark::DoNotOptimize(out.data());
  }
  speex_resampler_destroy(sp);
  // Counts the frames actually written, since a call may return fewer than BLOCK_SIZE; the shared
  // helper would assume full blocks.
  state.counters["per_frame"] = benchmark::Counter(
      static_cast<double>(produced), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MemcpyBlock(benchmark::State& state) {
  const auto in = voice().samples();
  std::vector<float> out(2 * BLOCK_SIZE);
  size_t pos = 0;
  for (auto _ : state) {
    std::memcpy(out.data(), in.data() + pos, out.size() * sizeof(float));
    // The modulus keeps pos below in.size() - out.size(), so the next copy cannot run past the
    // input.
    pos = (pos + out.size()) % (in.size() - out.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  per_output_frame(state, BLOCK_SIZE);
}

// Three minutes of a mono take.
const std::vector<float>& take() {
  // 7,938,000 samples of a tone near 351 Hz, built once.
  static const std::vector<float> t = [] {
    std::vector<float> v(3 * 60 * 44100);
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = static_cast<float>(0.3 * std::sin(static_cast<double>(i) * 0.05));
    return v;
  }();
  return t;
}

// The flag is fixed at compile time, so both variants run the same harness and differ only in the
// function called.
template <bool kReference>
void BM_PreviewBlock(benchmark::State& state) {
  const double r = rate_arg(state);
  const auto& t = take();
  std::vector<float> out(jr::audio::PREVIEW_BLOCK_FLOATS);
  double pos = 0;
  for (auto _ : state) {
    const int64_t n = kReference ? jr::audio::preview_block_reference(t, r, pos, out)
                                 : jr::audio::preview_block(t, r, pos, out);
    // A block that comes back short means the take is used up, so the next one starts at its
    // beginning.
    if (n < jr::audio::PREVIEW_BLOCK_FLOATS) pos = 0;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Two output floats count as one stereo frame, hence the halving.
  per_output_frame(state, jr::audio::PREVIEW_BLOCK_FLOATS / 2);
}

void BM_SrcZeroOrderHold(benchmark::State& state) {
  // The same work: the mono take stepped at r per output float, 8192 floats per block.
  const double r = rate_arg(state);
  const auto& t = take();
  int err = 0;
  // One channel, so a frame here is a single float; the count at the end is halved to match the
  // preview benchmark's unit.
  SRC_STATE* src = src_new(SRC_ZERO_ORDER_HOLD, 1, &err);
  std::vector<float> out(jr::audio::PREVIEW_BLOCK_FLOATS);
  long pos = 0;
  const long in_frames = static_cast<long>(t.size());
  for (auto _ : state) {
    SRC_DATA d{};
    d.data_in = t.data() + pos;
    // At r = 0.5 a block needs 4096 input samples, so 4160 are offered.
    d.input_frames = std::min<long>(in_frames - pos, static_cast<long>(8192 * r) + 64);
    d.data_out = out.data();
    d.output_frames = jr::audio::PREVIEW_BLOCK_FLOATS;
    d.src_ratio = 1.0 / r;
    src_process(src, &d);
    pos += d.input_frames_used;
    if (in_frames - pos < static_cast<long>(8192 * r) + 64) pos = 0;
    benchmark::DoNotOptimize(out.data());
  }
  src_delete(src);
  per_output_frame(state, jr::audio::PREVIEW_BLOCK_FLOATS / 2);
}

// Three minutes of stereo music-like sound at 128 kbps, encoded once.
const std::vector<uint8_t>& three_minute_mp3() {
  static const std::vector<uint8_t> mp3 = [] {
    const int frames = 180 * 44100;
    std::vector<float> pcm(static_cast<size_t>(frames) * 2);
    uint32_t seed = 7;
    for (int i = 0; i < frames; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const double n = (seed >> 8) / 16777216.0 - 0.5;
      // Partials near 440, 660 and 1320 Hz. They sum to at most 1.8, so a channel stays under 0.48
      // after scaling and noise.
      const double chord = std::sin(static_cast<double>(i) * 0.0627) + 0.5 * std::sin(i * 0.0941) +
                           0.3 * std::sin(i * 0.188);
      pcm[2 * i] = static_cast<float>(0.25 * chord + 0.05 * n);
      // The noise enters with opposite sign, so the two channels differ and the encoder gets true
      // stereo.
      pcm[2 * i + 1] = static_cast<float>(0.25 * chord - 0.05 * n);
    }
    return jr::fixture::encode_mp3(pcm, 2, 44100, 128);
  }();
  return mp3;
}

void BM_DecodeMp3(benchmark::State& state) {
  const auto& mp3 = three_minute_mp3();
  int64_t frames = 0;
  for (auto _ : state) {
    const auto r = jr::platform::decode_mp3(mp3);
    // A failed decode counts as 0 frames. Every iteration decodes the same bytes, so the last
    // count stands for all.
    frames = r.sound ? r.sound->frames() : 0;
    benchmark::DoNotOptimize(r.sound.get());
  }
  state.counters["frames"] = static_cast<double>(frames);
  per_output_frame(state, frames);
}

// libmpg123 alone: the same float output, frames decoded and dropped, input from memory.
void BM_DecodeMp3BareLibmpg123(benchmark::State& state) {
  const auto& mp3 = three_minute_mp3();
  int64_t frames = 0;
  for (auto _ : state) {
    // A fresh handle per iteration puts the decoder's setup and release inside the timing.
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_FORCE_STEREO | MPG123_QUIET, 0);
    // Clears the accepted formats before the next call allows a single one; in the reverse order
    // that one would be wiped too.
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    mpg123_open_feed(mh);
    // The whole file is fed at once, so a later request for more data means the end has been
    // reached.
    mpg123_feed(mh, mp3.data(), mp3.size());
    frames = 0;
    for (;;) {
      off_t num = 0;
      unsigned char* audio = nullptr;
      size_t bytes = 0;
      const int rc = mpg123_decode_frame(mh, &num, &audio, &bytes);
      // A stereo frame of 32-bit floats takes 8 bytes. Adding before the test below also counts
      // audio delivered along with the final code.
      frames += static_cast<int64_t>(bytes / 8);
      benchmark::DoNotOptimize(audio);
      // A format announcement is normal at the start and must not end the loop; any other code
      // than these two does.
      if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
    }
    mpg123_delete(mh);
  }
  state.counters["frames"] = static_cast<double>(frames);
  per_output_frame(state, frames);
}

// Opening a three-minute joke for decoding while it plays: the frame headers are read through
// for the exact length, nothing is synthesised.
void BM_OpenMp3Stream(benchmark::State& state) {
  // The bytes are copied into shared ownership once, outside the timing, and each open uses the
  // same buffer.
  const auto mp3 = std::make_shared<const std::vector<uint8_t>>(three_minute_mp3());
  for (auto _ : state) {
    const auto r = jr::platform::open_mp3_stream(mp3);
    benchmark::DoNotOptimize(r.sound.get());
  }
}

// The same joke read through in the voice's blocks (8194 frames) from its window, decoded by
// the reads: the whole cost of streamed playback beside BM_DecodeMp3's.
void BM_StreamMp3ReadThrough(benchmark::State& state) {
  const auto mp3 = std::make_shared<const std::vector<uint8_t>>(three_minute_mp3());
  std::vector<float> block(2 * 8194);
  int64_t frames = 0;
  for (auto _ : state) {
    // Reopened per iteration, so reading the headers counts towards the cost of a full playback.
    const auto r = jr::platform::open_mp3_stream(mp3);
    // frames is both the running total and the next read position, so the reads join without gaps
    // until one returns 0.
    frames = 0;
    while (const int64_t n = r.sound->extract(block.data(), frames, 8194)) frames += n;
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["frames"] = static_cast<double>(frames);
  per_output_frame(state, frames);
}

// A seek: one block read at a far position of an open stream (the decoder moves there, decodes
// its preroll and the block), alternating between two places so each read seeks.
void BM_StreamMp3Seek(benchmark::State& state) {
  const auto mp3 = std::make_shared<const std::vector<uint8_t>>(three_minute_mp3());
  // Opened before the loop, so only the seeks and their reads are timed.
  const auto r = jr::platform::open_mp3_stream(mp3);
  std::vector<float> block(2 * 8194);
  int64_t k = 0;
  for (auto _ : state) {
    // Even turns read at 150 s (frame 6,615,000), odd ones at 30 s (frame 1,323,000), far more
    // than a block apart.
    const int64_t at = (k++ % 2 == 0 ? 150 : 30) * int64_t{44100};
    benchmark::DoNotOptimize(r.sound->extract(block.data(), at, 8194));
  }
}

// The floor of a seek: libmpg123's own, on one handle opened and scanned once, then the same
// block decoded (its preroll as the stream's), alternating between the same two places.
void BM_BareLibmpg123Seek(benchmark::State& state) {
  const auto& mp3 = three_minute_mp3();
  std::string error;
  auto handle = jr::platform::mpg123_memory::new_handle(error);
  jr::platform::mpg123_memory::Reader reader{mp3.data(), static_cast<int64_t>(mp3.size()), 0};
  mpg123_handle* mh = handle.get();
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET | MPG123_GAPLESS, 0.0);
  mpg123_param(mh, MPG123_PREFRAMES, 24, 0.0);
  mpg123_format_none(mh);
  mpg123_format(mh, 44100, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (!mh || !jr::platform::mpg123_memory::open(mh, reader) || mpg123_scan(mh) != MPG123_OK) {
    state.SkipWithError("cannot open the MP3");
    return;
  }
  int64_t k = 0;
  for (auto _ : state) {
    const off_t at = (k++ % 2 == 0 ? 150 : 30) * off_t{44100};
    mpg123_seek(mh, at, SEEK_SET);
    int64_t got = 0;
    while (got < 8194) {
      off_t num = 0;
      unsigned char* audio = nullptr;
      size_t bytes = 0;
      const int rc = mpg123_decode_frame(mh, &num, &audio, &bytes);
      if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
      got += static_cast<int64_t>(bytes / sizeof(float));  // mono
      benchmark::DoNotOptimize(audio);
    }
  }
}

}  // namespace

BENCHMARK(BM_PitchShiftBlock)->Arg(100)->Arg(115)->Arg(130);
BENCHMARK(BM_PitchShiftPlainLoop)->Arg(100)->Arg(115)->Arg(130);
BENCHMARK(BM_SrcLinear)->Arg(100)->Arg(115)->Arg(130);
BENCHMARK(BM_SpeexQuality0)->Arg(100)->Arg(115)->Arg(130);
BENCHMARK(BM_MemcpyBlock);
BENCHMARK(BM_PreviewBlock<false>)->Name("BM_PreviewBlock")->Arg(50)->Arg(65);
BENCHMARK(BM_PreviewBlock<true>)->Name("BM_PreviewBlockPlainLoop")->Arg(50)->Arg(65);
BENCHMARK(BM_SrcZeroOrderHold)->Arg(50)->Arg(65);
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMp3BareLibmpg123)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMp3Stream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamMp3ReadThrough)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamMp3Seek)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLibmpg123Seek)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

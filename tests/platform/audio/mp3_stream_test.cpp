// Tests of the streamed MP3 decoder against the whole-file decoder on files made here: the same
// length and the same floats read in order, in odd pieces and after seeks anywhere; the same
// refusals; the window kept full by a worker thread while the reader reads.
#include "platform/audio/mp3_stream.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/worker.h"
#include "tests/platform/audio/mp3_fixture.h"

namespace jr::platform {
namespace {

// A signal the encoder has to work at (a tone under noise), so every frame uses the bit
// reservoir and a decoding that started in the wrong state would show.
std::vector<float> busy_signal(int frames, int channels) {
  std::vector<float> pcm(static_cast<size_t>(frames) * channels);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      pcm[static_cast<size_t>(i) * channels + c] =
          static_cast<float>(0.4 * std::sin(6.283185307 * (220 + 110 * c) * i / 44100.0)) +
          noise(rng);
  return pcm;
}

std::shared_ptr<const std::vector<uint8_t>> shared(std::vector<uint8_t> v) {
  return std::make_shared<const std::vector<uint8_t>>(std::move(v));
}

// Every frame of a sound, read through extract.
std::vector<float> read_all(const DecodedSound& s, int64_t piece) {
  std::vector<float> out;
  std::vector<float> buf(static_cast<size_t>(piece) * 2);
  for (int64_t at = 0;; at += piece) {
    const int64_t n = s.extract(buf.data(), at, piece);
    out.insert(out.end(), buf.begin(), buf.begin() + n * 2);
    if (n < piece) break;
  }
  return out;
}

// Frames [start, start + n) of the whole decoding.
std::vector<float> slice(const DecodedSound& whole, int64_t start, int64_t n) {
  std::vector<float> out(static_cast<size_t>(n) * 2);
  out.resize(static_cast<size_t>(whole.extract(out.data(), start, n)) * 2);
  return out;
}

struct FileCase {
  const char* name;
  int channels;
  int rate;
  int kbps;
  // After a seek, the floats are the unbroken decoding's to the bit; otherwise (MPEG-2 rates
  // brought to 44,100 Hz by libmpg123's resampler) each may differ in its last bit.
  bool bit_exact_after_seek = true;
  bool info_header = true;  // false: no Info frame, the length is the frames' own
};

class Mp3StreamFiles : public ::testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    const FileCase c = GetParam();
    mp3 = shared(fixture::encode_mp3(busy_signal(c.rate * 6, c.channels), c.channels, c.rate,
                                     c.kbps, c.info_header));
    const DecodeResult w = decode_mp3(*mp3);
    ASSERT_TRUE(w.sound) << w.error;
    whole = w.sound;
  }
  std::shared_ptr<const std::vector<uint8_t>> mp3;
  std::shared_ptr<const DecodedSound> whole;
};

TEST_P(Mp3StreamFiles, ReadInOrderGivesTheWholeDecoding) {
  StreamOptions small;
  small.window_frames = 20000;  // smaller than the sound, so the window turns over many times
  small.ahead_frames = 8000;
  const DecodeResult r = open_mp3_stream(mp3, small);
  ASSERT_TRUE(r.sound) << r.error;
  EXPECT_EQ(r.sound->frames(), whole->frames());
  EXPECT_EQ(r.sound->bytes_total(), static_cast<int64_t>(mp3->size()));
  const std::vector<float> expected(whole->samples().begin(), whole->samples().end());
  for (const int64_t piece : {int64_t{1}, int64_t{1000}, int64_t{8194}, int64_t{32770}}) {
    const DecodeResult fresh = open_mp3_stream(mp3, small);
    const std::vector<float> got = read_all(*fresh.sound, piece);
    ASSERT_EQ(got.size(), expected.size()) << piece;
    EXPECT_TRUE(got == expected) << "pieces of " << piece;
  }
}

TEST_P(Mp3StreamFiles, AfterASeekTheFramesAreThoseOfTheWholeDecoding) {
  const DecodeResult r = open_mp3_stream(mp3);
  ASSERT_TRUE(r.sound) << r.error;
  const int64_t total = whole->frames();
  // Back to the start, far ahead, just behind, inside one MPEG frame, the very end, past it.
  const int64_t starts[] = {total / 2, 0,         total - 3000, 1234,  total / 3 + 577,
                            100,       total - 1, 5 * 44100,    total, total + 10};
  for (const int64_t start : starts) {
    std::vector<float> got(2 * 5000, -9.0f);
    const int64_t n = r.sound->extract(got.data(), start, 5000);
    got.resize(static_cast<size_t>(n) * 2);
    const std::vector<float> expected = slice(*whole, start, 5000);
    ASSERT_EQ(got.size(), expected.size()) << start;
    if (GetParam().bit_exact_after_seek) {
      EXPECT_TRUE(got == expected) << "read at " << start;
      continue;
    }
    for (size_t k = 0; k < got.size(); ++k)
      ASSERT_NEAR(got[k], expected[k], 2.5e-7) << "read at " << start << ", float " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Mp3StreamFiles,
    ::testing::Values(FileCase{"mono_64k", 1, 44100, 64}, FileCase{"stereo_128k", 2, 44100, 128},
                      FileCase{"mono_32k", 1, 44100, 32},
                      FileCase{"mono_22050_resampled", 1, 22050, 32, false},
                      FileCase{"stereo_48000_resampled", 2, 48000, 96},
                      FileCase{"mono_64k_no_info", 1, 44100, 64, true, false},
                      FileCase{"stereo_128k_no_info", 2, 44100, 128, true, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Mp3Stream, AWorkerKeepsTheWindowFullWhileTheReaderReads) {
  const auto mp3 = shared(fixture::encode_mp3(busy_signal(10 * 44100, 1), 1, 44100, 64));
  const auto whole = decode_mp3(*mp3).sound;
  ASSERT_TRUE(whole);
  ThreadWorker worker;
  StreamOptions opts;
  opts.window_frames = 30000;
  opts.ahead_frames = 15000;
  std::mutex m;
  std::condition_variable cv;
  int posted = 0;
  int ran = 0;
  opts.post = [&](std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(m);
      ++posted;
    }
    worker.post(
        [&, job = std::move(job)] {
          job();
          std::lock_guard<std::mutex> lock(m);
          ++ran;
          cv.notify_all();
        },
        {});
  };
  const DecodeResult r = open_mp3_stream(mp3, opts);
  ASSERT_TRUE(r.sound) << r.error;
  // The reader on this thread, the decoder ahead of it on the worker's: both touch the window.
  // Every other read waits for the top-ups asked so far, so the worker surely takes part however
  // busy the machine is; the reads between run beside it.
  std::vector<float> got;
  std::vector<float> buf(2 * 4096);
  for (int64_t at = 0, turn = 0;; at += 4096, ++turn) {
    const int64_t n = r.sound->extract(buf.data(), at, 4096);
    got.insert(got.end(), buf.begin(), buf.begin() + n * 2);
    if (n < 4096) break;
    if (turn % 2 == 1) {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return ran == posted; });
    }
  }
  const std::vector<float> expected(whole->samples().begin(), whole->samples().end());
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return ran == posted; });
    EXPECT_GT(posted, 1);
  }
  worker.drain();
}

TEST(Mp3Stream, RefusesWhatTheWholeDecoderRefusesWithItsWords) {
  const auto sine =
      fixture::encode_mp3(fixture::sine(3 * 44100, 2, 44100, 440, 0.5), 2, 44100, 128);
  std::vector<uint8_t> half(sine.begin(),
                            sine.begin() + static_cast<std::ptrdiff_t>(sine.size() / 2));
  const std::string html = "<!DOCTYPE html><html><body>Not Found</body></html>";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int64_t max_frames;
  };
  const Case cases[] = {
      {"empty", {}, DecodeLimits{}.max_frames},
      {"html", std::vector<uint8_t>(html.begin(), html.end()), DecodeLimits{}.max_frames},
      {"zeros", std::vector<uint8_t>(5000, 0), DecodeLimits{}.max_frames},
      {"header_only", std::vector<uint8_t>(sine.begin(), sine.begin() + 300),
       DecodeLimits{}.max_frames},
      {"half", half, DecodeLimits{}.max_frames},
      {"too_long", sine, 44100},
  };
  for (const Case& c : cases) {
    DecodeLimits limits;
    limits.max_frames = c.max_frames;
    StreamOptions opts;
    opts.limits = limits;
    const DecodeResult whole = decode_mp3(c.bytes, limits);
    const DecodeResult streamed = open_mp3_stream(shared(c.bytes), opts);
    EXPECT_FALSE(whole.sound) << c.name;
    EXPECT_FALSE(streamed.sound) << c.name;
    // The first words name the fault; libmpg123's own words after them may differ.
    EXPECT_EQ(streamed.error.substr(0, 14), whole.error.substr(0, 14))
        << c.name << ": " << streamed.error;
  }
  EXPECT_FALSE(open_mp3_stream(nullptr).sound);
}

TEST(Mp3Stream, JunkAfterTheFramesEndsTheSoundWhereTheWholeDecoderEndsIt) {
  auto bytes = fixture::encode_mp3(fixture::sine(3 * 44100, 2, 44100, 440, 0.5), 2, 44100, 128);
  const std::string junk = "<html>trailing page</html>";
  bytes.insert(bytes.end(), junk.begin(), junk.end());
  const auto whole = decode_mp3(bytes).sound;
  ASSERT_TRUE(whole);
  const DecodeResult r = open_mp3_stream(shared(bytes));
  ASSERT_TRUE(r.sound) << r.error;
  const std::vector<float> got = read_all(*r.sound, 10000);
  EXPECT_EQ(r.sound->frames(), whole->frames());
  EXPECT_EQ(got.size(), whole->samples().size());
}

}  // namespace
}  // namespace jr::platform

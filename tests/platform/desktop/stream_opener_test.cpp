// The live radio on the desktop: an MP3 served over HTTP is decoded as it arrives into the
// mixer's frames; a stream that cannot be opened or decoded reports a failure and ends.
#include "platform/desktop/stream_opener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "loopback_server.h"
#include "tone_mp3.h"

namespace jr::platform::desktop {
namespace {

class StreamOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mp3 = test::make_tone_mp3(330, 2.0, 22050);  // a station at 22,050 Hz mono
    server.http.Get("/live.mp3", [this](const httplib::Request&, httplib::Response& res) {
      // Sent in pieces, as a station does.
      res.set_chunked_content_provider(
          "audio/mpeg", [this](size_t offset, httplib::DataSink& sink) {
            size_t n = std::min<size_t>(4096, mp3.size() - offset);
            sink.write(reinterpret_cast<const char*>(mp3.data()) + offset, n);
            if (offset + n >= mp3.size()) sink.done();
            return true;
          });
    });
    server.http.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(300 * 1024, '<'), "text/html");
    });
    server.start();
  }

  // Reads from the source while servicing the opener; stops when the source ends or after
  // `frames` frames of sound (prebuffer silence not counted).
  std::vector<float> play(MixerSource& src, size_t frames, bool* ended) {
    std::vector<float> out, block(2 * 1024);
    *ended = false;
    for (int i = 0; i < 4000 && out.size() < frames * 2; ++i) {
      opener.service();
      int64_t got = src.read(block.data(), 1024);
      bool silent =
          std::all_of(block.begin(), block.begin() + got * 2, [](float f) { return f == 0; });
      if (!silent) out.insert(out.end(), block.begin(), block.begin() + got * 2);
      if (got < 1024) {
        *ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
  }

  std::vector<uint8_t> mp3;
  test::LoopbackServer server;
  DesktopStreamOpener opener;
};

TEST_F(StreamOpenerTest, DecodesTheStreamAsItArrivesAt44100Stereo) {
  std::string failure;
  auto src = opener.open(server.url("/live.mp3"), [&](const std::string& e) { failure = e; });
  bool ended = false;
  auto sound = play(*src, 44100, &ended);
  EXPECT_EQ(failure, "");
  ASSERT_GE(sound.size(), 2u * 22050);
  // 330 Hz stays 330 Hz after the rate change; both channels carry it.
  const float* mid = sound.data() + 2 * 8192;
  EXPECT_GT(test::power_at(mid, 4096, 330), 100 * test::power_at(mid, 4096, 660));
  EXPECT_NEAR(mid[0], mid[1], 1e-6);
}

TEST_F(StreamOpenerTest, FailuresAreReportedAndTheSourceEnds) {
  int dead_port = test::dead_port();
  const std::string urls[] = {server.url("/nothing.mp3"), server.url("/page.html"),
                              "http://127.0.0.1:" + std::to_string(dead_port) + "/x.mp3"};
  for (const auto& url : urls) {
    int failures = 0;
    std::string why;
    auto src = opener.open(url, [&](const std::string& e) {
      ++failures;
      why = e;
    });
    bool ended = false;
    auto sound = play(*src, 44100, &ended);
    EXPECT_TRUE(ended) << url;
    EXPECT_EQ(failures, 1) << url;
    EXPECT_FALSE(why.empty()) << url;
    EXPECT_TRUE(sound.empty()) << url;
  }
}

TEST_F(StreamOpenerTest, DroppingTheSourceStopsTheTransferWithoutAFailure) {
  int failures = 0;
  auto src = opener.open(server.url("/live.mp3"), [&](const std::string&) { ++failures; });
  for (int i = 0; i < 20; ++i) opener.service();
  src.reset();  // all sound stopped
  for (int i = 0; i < 20 && opener.open_streams() > 0; ++i) {
    opener.service();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(opener.open_streams(), 0u);
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace jr::platform::desktop

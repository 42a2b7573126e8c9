// Loading the background loops from the assets folder, whole or for decoding while they play.
#include "platform/audio/loops.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/mp3_stream.h"

namespace jr::platform {

std::filesystem::path loop_path(const std::filesystem::path& assets_dir, int n) {
  return assets_dir / "loops" / ("backgr" + std::to_string(n) + ".mp3");
}

namespace {

// The bytes of loop n's file, or an error text.
std::string read_loop(int n, const std::filesystem::path& assets_dir, std::vector<uint8_t>& bytes) {
  if (n < 1 || n > kLoopCount) return "no background loop " + std::to_string(n);
  const auto path = loop_path(assets_dir, n);
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path.string();
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return "cannot read " + path.string();
  return {};
}

DecodeResult with_path(DecodeResult r, int n, const std::filesystem::path& assets_dir) {
  if (!r.sound) r.error = loop_path(assets_dir, n).string() + ": " + r.error;
  return r;
}

}  // namespace

DecodeResult load_loop(int n, const std::filesystem::path& assets_dir) {
  std::vector<uint8_t> bytes;
  if (std::string e = read_loop(n, assets_dir, bytes); !e.empty()) return {nullptr, e};
  return with_path(decode_mp3(bytes), n, assets_dir);
}

DecodeResult open_loop(int n, const std::filesystem::path& assets_dir) {
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  if (std::string e = read_loop(n, assets_dir, *bytes); !e.empty()) return {nullptr, e};
  // No worker fills a loop's window (every controller of the process shares the loops): the
  // mixer's reads decode their own frames, so half a second of window is plenty.
  StreamOptions options;
  options.window_frames = kOutputRate / 2;
  options.ahead_frames = 0;
  return with_path(open_mp3_stream(std::move(bytes), std::move(options)), n, assets_dir);
}

std::shared_ptr<const DecodedSound> deferred_loop(int n, const std::filesystem::path& assets_dir) {
  if (n < 1 || n > kLoopCount) return nullptr;
  std::error_code ec;
  const auto size = std::filesystem::file_size(loop_path(assets_dir, n), ec);
  if (ec) return nullptr;
  return std::make_shared<const DecodedSound>(
      [n, assets_dir]() -> std::shared_ptr<const DecodedSound> {
        DecodeResult r = open_loop(n, assets_dir);
        if (!r.sound) std::fprintf(stderr, "jokeradio: %s\n", r.error.c_str());
        return r.sound;
      },
      static_cast<int64_t>(size),
      // An empty file stands in for a loop still being fetched (the web app's start): the
      // decode waits for its bytes.
      [path = loop_path(assets_dir, n)] {
        std::error_code e;
        return std::filesystem::file_size(path, e) == 0 && !e;
      });
}

}  // namespace jr::platform

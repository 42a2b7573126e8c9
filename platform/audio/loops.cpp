// Loading the background loops from the assets folder.
#include "platform/audio/loops.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace jr::platform {

std::filesystem::path loop_path(const std::filesystem::path& assets_dir, int n) {
  return assets_dir / "loops" / ("backgr" + std::to_string(n) + ".mp3");
}

DecodeResult load_loop(int n, const std::filesystem::path& assets_dir) {
  if (n < 1 || n > kLoopCount) return {nullptr, "no background loop " + std::to_string(n)};
  const auto path = loop_path(assets_dir, n);
  std::ifstream in(path, std::ios::binary);
  if (!in) return {nullptr, "cannot read " + path.string()};
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) return {nullptr, "cannot read " + path.string()};
  DecodeResult r = decode_mp3(bytes);
  if (!r.sound) r.error = path.string() + ": " + r.error;
  return r;
}

std::shared_ptr<const DecodedSound> deferred_loop(int n, const std::filesystem::path& assets_dir) {
  if (n < 1 || n > kLoopCount) return nullptr;
  std::error_code ec;
  const auto size = std::filesystem::file_size(loop_path(assets_dir, n), ec);
  if (ec) return nullptr;
  return std::make_shared<const DecodedSound>(
      [n, assets_dir]() -> std::shared_ptr<const DecodedSound> {
        DecodeResult r = load_loop(n, assets_dir);
        if (!r.sound) std::fprintf(stderr, "jokeradio: %s\n", r.error.c_str());
        return r.sound;
      },
      static_cast<int64_t>(size));
}

}  // namespace jr::platform

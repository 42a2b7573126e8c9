// Loading the background loops from the assets folder.
#include "platform/audio/loops.h"

#include <cstdint>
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

}  // namespace jr::platform

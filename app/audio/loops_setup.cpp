// The four background loops shipped with the app in the controller's backgr1..backgr4, each
// decoded when it is first played.
#include <array>
#include <map>
#include <mutex>

#include "app/core/grentu.h"
#include "platform/audio/loops.h"

namespace jr::app {

namespace {
using Loops = std::array<std::shared_ptr<const platform::DecodedSound>, platform::kLoopCount>;

// The loops are decoded when first played (decoding all four took about 0.1 s at start-up and
// 32 MB); the decoded sounds never change, so every controller of the process shares those of
// one assets folder (the tests make hundreds).
const Loops& loops_of(const std::string& assets_dir) {
  static std::mutex m;
  static std::map<std::string, Loops> cache;
  std::lock_guard<std::mutex> lock(m);
  auto it = cache.find(assets_dir);
  if (it != cache.end()) return it->second;
  Loops loops;
  for (int n = 1; n <= platform::kLoopCount; ++n)
    loops[static_cast<size_t>(n - 1)] = platform::deferred_loop(n, assets_dir);  // null: silent
  return cache.emplace(assets_dir, std::move(loops)).first->second;
}
}  // namespace

void grentu::load_loops() {
  const Loops& loops = loops_of(P.assets_dir);
  backgr1 = loops[0];
  backgr2 = loops[1];
  backgr3 = loops[2];
  backgr4 = loops[3];
  sound_backgr = backgr1;
  sound_backgr_live = backgr1;
}

void grentu::use_joke_sound(double rate, const std::string& background) {
  _rate = rate;
  if (background == "backgr_1")
    sound_backgr = backgr1;
  else if (background == "backgr_2")
    sound_backgr = backgr2;
  else if (background == "backgr_3")
    sound_backgr = backgr3;
  else if (background == "backgr_4")
    sound_backgr = backgr4;
}

}  // namespace jr::app

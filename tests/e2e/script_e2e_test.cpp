// The jokeradio executable driven by a script against the seeded reference server: launch,
// edition choice, home screen, listen-all, swipe, record panel and menu, with screenshots.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "e2e_server.h"

namespace {

TEST(ScriptEndToEnd, BrowseListenRecordPanelAndMenu) {
  jr::test::E2eServer server("script", "MULTI");
  std::string dir = server.dir.string();
  std::string cmd = "cd '" + dir + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" JOKERADIO_BIN
                    "' --headless --config '" + server.config_path + "' --data '" + server.data_dir("app") +
                    "' --script '" JR_SOURCE_DIR "/tests/e2e/browse.script' > '" + dir + "/out.txt' 2>&1";
  int status = std::system(cmd.c_str());
  std::string out;
  {
    std::ifstream in(dir + "/out.txt");
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
  }
  // JR_E2E_KEEP_SHOTS=DIR keeps the screenshots for a person to look at.
  if (const char* keep = std::getenv("JR_E2E_KEEP_SHOTS")) {
    std::filesystem::create_directories(keep);
    std::error_code ec;
    std::filesystem::copy(dir + "/shots", keep, std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive, ec);
  }
  ASSERT_EQ(status, 0) << out;
  for (const char* shot : {"1-editions", "2-home", "3-joke", "4-next-joke", "5-record-panel", "6-menu"}) {
    std::string path = dir + "/shots/" + shot + ".png";
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr) << path;
    EXPECT_EQ(s->w, 640);
    EXPECT_EQ(s->h, 960);
    SDL_FreeSurface(s);
  }
}

}  // namespace

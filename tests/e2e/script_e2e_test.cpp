// The jokeradio executable driven by scripts against the seeded reference server: launch,
// edition choice, home screen, listen-all, swipe, record panel and menu; a take recorded from
// a WAV fed as the microphone and its preview. Each run leaves its screenshots.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "e2e_server.h"
#include "tests/platform/desktop/wav_file.h"

namespace {

struct Run {
  const char* script;
  const char* app;  // the build setting
  std::vector<std::string> shots;
};

void run_script(const Run& run) {
  jr::test::E2eServer server(std::string(run.script).substr(0, std::string(run.script).find('.')), run.app);
  std::string dir = server.dir.string();
  // A take of the voice: 3 s of a 300 Hz tone that swells and fades.
  std::vector<int16_t> voice;
  for (int i = 0; i < 3 * 44100; ++i)
    voice.push_back(static_cast<int16_t>(12000 * std::sin(2 * M_PI * 300 * i / 44100) * (0.5 + 0.5 * std::sin(i / 3000.0))));
  jr::test::write_wav(dir + "/voice.wav", voice, 44100, 1);
  std::string cmd = "cd '" + dir + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" JOKERADIO_BIN
                    "' --headless --config '" + server.config_path + "' --data '" + server.data_dir("app") +
                    "' --script '" JR_SOURCE_DIR "/tests/e2e/" + run.script + "' > '" + dir + "/out.txt' 2>&1";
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
    std::filesystem::copy(dir + "/shots", keep,
                          std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive, ec);
  }
  ASSERT_EQ(status, 0) << out;
  for (const auto& shot : run.shots) {
    std::string path = dir + "/shots/" + shot + ".png";
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr) << path;
    EXPECT_EQ(s->w, 640);
    EXPECT_EQ(s->h, 960);
    SDL_FreeSurface(s);
  }
}

TEST(ScriptEndToEnd, BrowseListenRecordPanelAndMenu) {
  run_script({"browse.script", "MULTI", {"1-editions", "2-home", "3-joke", "4-next-joke", "5-record-panel", "6-advert", "7-menu"}});
}

TEST(ScriptEndToEnd, RecordATakeFromAWavAndPreviewIt) {
  run_script({"record.script", "KZ", {"1-recording", "2-preview"}});
}

}  // namespace

// The jokeradio executable driven by scripts against the seeded reference server: launch,
// edition choice, home screen, listen-all, swipe, record panel and menu; a take recorded from
// a WAV fed as the microphone and its preview. Each run leaves its screenshots.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "e2e_server.h"
#include "tests/platform/desktop/wav_file.h"

namespace {

struct Run {
  const char* script;  // relative to tests/e2e/
  const char* app;     // the build setting
  std::vector<std::string> shots;
  const char* shots_dir = "shots";      // where the script writes them, relative to its folder
  const char* options = "";             // more options of jokeradio
  std::vector<std::string> dumps = {};  // stage dumps the script writes, checked for the joke view
};

void run_script(const Run& run) {
  const std::string name = std::filesystem::path(run.script).stem().string();
  jr::test::E2eServer server(name, run.app);
  std::string dir = server.dir.string();
  // A take of the voice: 3 s of a 300 Hz tone that swells and fades.
  std::vector<int16_t> voice;
  for (int i = 0; i < 3 * 44100; ++i)
    voice.push_back(static_cast<int16_t>(12000 * std::sin(2 * M_PI * 300 * i / 44100) *
                                         (0.5 + 0.5 * std::sin(i / 3000.0))));
  jr::test::write_wav(dir + "/voice.wav", voice, 44100, 1);
  std::string cmd =
      "cd '" + dir +
      "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" JOKERADIO_BIN "' --headless " +
      run.options + " --config '" + server.config_path + "' --data '" + server.data_dir("app") +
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
    std::filesystem::copy(dir + "/" + run.shots_dir, keep,
                          std::filesystem::copy_options::overwrite_existing |
                              std::filesystem::copy_options::recursive,
                          ec);
  }
  ASSERT_EQ(status, 0) << out;
  for (const auto& dump : run.dumps) {
    std::ifstream in(dir + "/" + run.shots_dir + "/" + dump + ".json");
    ASSERT_TRUE(in) << dump;
    const auto doc = nlohmann::json::parse(in);
    bool title = false;
    for (const auto& c : doc.at("controls")) {
      for (const char* field : {"name", "x", "y", "width", "height", "scale_x", "scale_y", "alpha",
                                "visible", "text", "colour", "font_size", "order", "takes_touches"})
        ASSERT_TRUE(c.contains(field)) << dump << ": " << field;
      title = title || (c["name"] == "text_banc_title" && c["visible"] == true &&
                        !c["text"].get<std::string>().empty());
    }
    EXPECT_TRUE(title) << dump << ": the joke's title is drawn";
  }
  for (const auto& shot : run.shots) {
    std::string path = dir + "/" + run.shots_dir + "/" + shot + ".png";
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr) << path;
    EXPECT_EQ(s->w, 640);
    EXPECT_EQ(s->h, 960);
    SDL_FreeSurface(s);
  }
}

TEST(ScriptEndToEnd, BrowseListenRecordPanelAndMenu) {
  run_script(
      {"browse.script",
       "MULTI",
       {"1-editions", "2-home", "3-joke", "4-next-joke", "5-record-panel", "6-advert", "7-menu"}});
}

// The demo that tools/run plays on a machine without a display.
TEST(ScriptEndToEnd, TheHeadlessDemoOfToolsRun) {
  run_script(
      {"../../platform/desktop/scripts/demo.script",
       "KZ",
       {"1-home", "2-joke", "3-playing", "4-next-joke", "5-record-panel", "6-advert", "7-menu"},
       "run/screenshots"});
}

// The driver's checks of drawn state, links and saved values, on the simulated clock.
TEST(ScriptEndToEnd, TheDriverSeesWhatAPersonSeesOnTheSimulatedClock) {
  run_script({"driver.script", "KZ", {}, "shots", "--virtual-time", {"joke"}});
}

TEST(ScriptEndToEnd, RecordATakeFromAWavAndPreviewIt) {
  run_script({"record.script", "KZ", {"1-recording", "2-preview"}});
}

}  // namespace

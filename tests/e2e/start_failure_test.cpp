// The jokeradio executable when it cannot start: a layout that cannot be read or that the app
// cannot start on ends the program with a message and a non-zero status (no empty window that
// reports success); --help and a bad option end it the usual way.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Outcome {
  int status;
  std::string out;  // stdout and stderr
};

Outcome run_jokeradio(const std::string& dir, const std::string& args) {
  const std::string cmd =
      "cd '" + dir + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" JOKERADIO_BIN "' " +
      args + " > out.txt 2>&1";
  const int raw = std::system(cmd.c_str());
  std::ifstream in(dir + "/out.txt");
  std::stringstream s;
  s << in.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, s.str()};
}

TEST(JokeradioStart, ALayoutThatFailsEndsTheProgramWithItsReason) {
  const struct {
    const char* name;
    const char* layout;  // nullptr: no layout.json in the assets
    const char* says;
  } cases[] = {
      {"missing", nullptr, "jokeradio: cannot load the layout "},
      {"not json", "{\"controls\": [", "jokeradio: cannot load the layout "},
      {"no app controls", R"({"stage":{"width":320,"height":480},"controls":[]})",
       "jokeradio: the app cannot start on this layout: "},
  };
  for (const auto& c : cases) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("jr_start_" + std::to_string(::getpid()) + "_" + c.name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "assets");
    if (c.layout) std::ofstream(dir / "assets" / "layout.json") << c.layout;
    const Outcome o =
        run_jokeradio(dir.string(), "--headless --run-ms 1 --assets assets --config '" JR_SOURCE_DIR
                                    "/assets/config.json' --data data");
    EXPECT_NE(o.status, 0) << c.name << ": " << o.out;
    EXPECT_NE(o.out.find(c.says), std::string::npos) << c.name << ": " << o.out;
    std::filesystem::remove_all(dir);
  }
}

TEST(JokeradioStart, HelpAndBadOptions) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("jr_start_" + std::to_string(::getpid()) + "_options");
  std::filesystem::create_directories(dir);
  const struct {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"--help", 0, "usage: jokeradio"},
      {"-h", 0, "usage: jokeradio"},
      {"--fast", 2, "jokeradio: unknown option --fast\nusage: jokeradio"},
      {"--scale", 2, "jokeradio: --scale needs a value\nusage: jokeradio"},
  };
  for (const auto& c : cases) {
    const Outcome o = run_jokeradio(dir.string(), c.args);
    EXPECT_EQ(o.status, c.status) << c.args << ": " << o.out;
    EXPECT_NE(o.out.find(c.says), std::string::npos) << c.args << ": " << o.out;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

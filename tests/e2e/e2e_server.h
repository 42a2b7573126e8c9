// End-to-end support: a seeded reference server on free loopback ports, and the app's
// configuration rewritten to point at it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "server/http_server.h"
#include "server/media/media_store.h"
#include "server/seed/seeder.h"
#include "server/storage/sqlite/sqlite_storage.h"

namespace jr::test {

struct E2eServer {
  std::filesystem::path dir;
  std::unique_ptr<server::JokeServer> server;
  std::string config_path;

  // Seeds `editions` with tone jokes (fast and deterministic) and starts serving. app: the
  // build setting ("KZ" opens straight into RO_KZ; anything else shows the edition list).
  explicit E2eServer(const std::string& name, const std::string& app = "KZ", int per_edition = 4) {
    dir = std::filesystem::temp_directory_path() /
          ("jr_e2e_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "media");
    {
      server::SqliteStorage storage((dir / "jokes.sqlite").string());
      server::MediaStore media(dir / "media");
      server::SeedOptions opt;
      opt.per_edition = per_edition;
      opt.use_espeak = false;
      server::seed_editions(storage, media, opt);
    }
    server = server::start_for_test((dir / "jokes.sqlite").string(), (dir / "media").string());
    std::ifstream in(std::string(JR_SOURCE_DIR) + "/assets/config.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string cfg = text.str();
    replace_all(cfg, "127.0.0.1:8080", "127.0.0.1:" + std::to_string(server->port()));
    replace_all(cfg, "\"app\": \"KZ\"", "\"app\": \"" + app + "\"");
    config_path = (dir / "config.json").string();
    std::ofstream(config_path) << cfg;
  }
  ~E2eServer() {
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string data_dir(const std::string& name) const {
    auto d = dir / ("data_" + name);
    std::filesystem::create_directories(d);
    return d.string();
  }
  static void replace_all(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
      s.replace(at, from.size(), to);
  }
};

}  // namespace jr::test

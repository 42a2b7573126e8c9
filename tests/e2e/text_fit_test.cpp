// Every text fits, in every edition: the jokeradio executable walks each screen (welcome list,
// home, joke view, playing, record panel, advert, menu) and dumps the stage; each visible text's
// drawn extent lies inside its control's box and inside the stage, and the labels are translated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "e2e_server.h"

namespace {

struct Edition {
  const char* code;    // the edition
  const char* app;     // the build setting that offers it
  const char* button;  // its button on the welcome list ("" for a build of one edition)
  const char* suffix;  // of its home picture
};

constexpr Edition kEditions[] = {
    {"EN", "MULTI", "button_english", "en"},
    {"SP", "MULTI", "button_spanish", "sp"},
    {"FR", "MULTI", "button_french", "fr"},
    {"IT", "MULTI", "button_italian", "it"},
    {"PT_BR", "MULTI", "button_portuguese_br", "pt_br"},
    {"PT_PT", "MULTI", "button_portuguese_pt", "pt_pt"},
    {"RO", "MULTI", "button_romanian", "ro"},
    {"RO_KZ", "KZ", "", "ro_kz"},
};

const char* const kScreens[] = {"0-welcome", "1-home",   "2-joke", "3-playing",
                                "4-record",  "5-advert", "6-menu"};

// The walk over every screen, as a person would go.
std::string script_for(const Edition& e) {
  std::ostringstream s;
  if (*e.button) {
    s << "wait-until " << e.button
      << " visible 15000\nwait 600\ndump 0-welcome.json\nscreenshot 0-welcome.png\n";
    s << "tap " << e.button << "\nwait 2300\n";
  }
  s << "wait-until background_radio_" << e.suffix << " visible 15000\n"
    << "wait-until button_listen_one visible 5000\nwait 2600\ndump 1-home.json\nscreenshot "
       "1-home.png\n"
    << "tap button_listen_one\nwait-until button_play visible 10000\nwait 900\n"
    << "dump 2-joke.json\nscreenshot 2-joke.png\n"
    << "tap button_play\nwait 1200\ndump 3-playing.json\nscreenshot 3-playing.png\n"
    << "swipe up\nwait-until footer_off hidden 5000\nwait 900\ndump 4-record.json\nscreenshot "
       "4-record.png\n"
    << "swipe down\nwait-until footer_off visible 5000\nwait-until ad_close visible 5000\n"
    << "wait 600\ndump 5-advert.json\nscreenshot 5-advert.png\ntap ad_close\nwait-until ad_close "
       "hidden 2000\nwait 500\n"
    << "tap button_menu\nwait-until background_menu visible 5000\nwait 700\n"
    << "dump 6-menu.json\nscreenshot 6-menu.png\nquit\n";
  return s.str();
}

nlohmann::json read_json(const std::string& path) {
  std::ifstream in(path);
  if (!in) return nullptr;
  return nlohmann::json::parse(in, nullptr, false);
}

// The faults of one dump: each visible text drawn outside its box or the stage.
std::vector<std::string> overflows(const nlohmann::json& doc) {
  constexpr double kSlack = 0.75;  // whole device pixels of a 2x window
  std::vector<std::string> out;
  const double stage_w = doc["stage"]["width"], stage_h = doc["stage"]["height"];
  for (const auto& c : doc["controls"]) {
    if (!c["visible"].get<bool>() || c["alpha"].get<double>() <= 0) continue;
    if (c["text"].get<std::string>().empty()) continue;
    const double x = c["x"], y = c["y"];
    const double w = c["width"].get<double>() * std::abs(c["scale_x"].get<double>());
    const double h = c["height"].get<double>() * std::abs(c["scale_y"].get<double>());
    // Parked off the stage (a closed panel): not seen.
    if (w > 0 && h > 0 && (x >= stage_w || y >= stage_h || x + w <= 0 || y + h <= 0)) continue;
    const std::string name = c["name"];
    if (!c.contains("text_bounds")) {
      out.push_back(name + " has no text_bounds");
      continue;
    }
    const auto& b = c["text_bounds"];
    const double bx = b[0], by = b[1], bw = b[2], bh = b[3];
    auto outside = [&](double l, double t, double r, double btm) {
      return bx < l - kSlack || by < t - kSlack || bx + bw > r + kSlack || by + bh > btm + kSlack;
    };
    std::ostringstream at;
    at << name << " \"" << c["text"].get<std::string>() << "\" drawn at [" << bx << ", " << by
       << ", " << bw << ", " << bh << "]";
    if (w > 0 && h > 0 && outside(x, y, x + w, y + h))
      out.push_back(at.str() + " outside its box [" + std::to_string(x) + ", " + std::to_string(y) +
                    ", " + std::to_string(w) + ", " + std::to_string(h) + "]");
    // The stage's edge cuts what passes it (an overlay's own cover may not matter).
    const bool covers_stage = w >= stage_w && h >= stage_h;
    if (!covers_stage && outside(0, 0, stage_w, stage_h))
      out.push_back(at.str() + " past the stage's edge");
  }
  return out;
}

// A button with a label on its face is called what it shows.
std::vector<std::string> misnamed(const nlohmann::json& doc) {
  std::vector<std::string> out;
  for (const auto& c : doc["controls"]) {
    if (!c["visible"].get<bool>() || c["kind"] != "button") continue;
    std::string text = c["text"];
    const auto first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    if (first == std::string::npos) continue;
    text = text.substr(first, last - first + 1);
    const bool sign = text.size() <= 4 && static_cast<unsigned char>(text[0]) >= 0x80;
    if (sign) continue;  // an icon of one sign ("✕") is not a name
    const std::string name = c["accessible_name"];
    if (!name.empty() && name != text)
      out.push_back(c["name"].get<std::string>() + " shows \"" + text + "\" but is called \"" +
                    name + "\"");
  }
  return out;
}

// Texts that a visible control lies on (the leaderboard's arrow on a row), whichever is on top.
std::vector<std::string> covered(const nlohmann::json& doc, const std::string& above,
                                 const std::string& texts_named) {
  std::vector<std::string> out;
  const nlohmann::json* top = nullptr;
  for (const auto& c : doc["controls"])
    if (c["name"] == above && c["visible"].get<bool>()) top = &c;
  if (!top) return out;
  const double x = (*top)["x"], y = (*top)["y"], w = (*top)["width"], h = (*top)["height"];
  for (const auto& c : doc["controls"]) {
    if (!c["visible"].get<bool>() || !c.contains("text_bounds")) continue;
    if (c["name"].get<std::string>().rfind(texts_named, 0) != 0) continue;
    const auto& b = c["text_bounds"];
    const double bx = b[0], by = b[1], bw = b[2], bh = b[3];
    if (bx < x + w && x < bx + bw && by < y + h && y < by + bh)
      out.push_back(above + " covers " + c["name"].get<std::string>());
  }
  return out;
}

// The centre x of a control's box, -1 when it is absent or hidden.
double centre_x(const nlohmann::json& doc, const std::string& control) {
  for (const auto& c : doc["controls"])
    if (c["name"] == control && c["visible"].get<bool>())
      return c["x"].get<double>() + c["width"].get<double>() * c["scale_x"].get<double>() / 2;
  return -1;
}

std::string text_of(const nlohmann::json& doc, const std::string& control) {
  for (const auto& c : doc["controls"])
    if (c["name"] == control) return c["text"];
  return "(no " + control + ")";
}

class TextFit : public ::testing::TestWithParam<Edition> {};

TEST_P(TextFit, EveryTextOfEveryScreenLiesInsideItsBox) {
  const Edition& e = GetParam();
  // Enough jokes for every row of the leaderboard and long texts of every kind.
  jr::test::E2eServer server(std::string("fit_") + e.code, e.app, 16);
  const std::string dir = server.dir.string();
  { std::ofstream(dir + "/walk.script") << script_for(e); }
  const std::string cmd = "cd '" + dir +
                          "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" JOKERADIO_BIN
                          "' --headless --virtual-time --config '" +
                          server.config_path + "' --data '" + server.data_dir("app") +
                          "' --script '" + dir + "/walk.script' > '" + dir + "/out.txt' 2>&1";
  const int status = std::system(cmd.c_str());
  std::stringstream out;
  out << std::ifstream(dir + "/out.txt").rdbuf();
  ASSERT_EQ(status, 0) << out.str();
  // JR_E2E_KEEP_SHOTS=DIR keeps each edition's dumps and screenshots for a person to look at.
  if (const char* keep = std::getenv("JR_E2E_KEEP_SHOTS")) {
    const std::filesystem::path to = std::filesystem::path(keep) / e.code;
    std::filesystem::create_directories(to);
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
      const auto ext = f.path().extension();
      if (ext == ".png" || ext == ".json")
        std::filesystem::copy(f.path(), to / f.path().filename(),
                              std::filesystem::copy_options::overwrite_existing);
    }
  }

  int screens = 0;
  for (const char* screen : kScreens) {
    const auto doc = read_json(dir + "/" + screen + ".json");
    if (doc.is_null()) {
      EXPECT_EQ(std::string(screen), "0-welcome") << e.code << ": no dump of " << screen;
      continue;
    }
    ++screens;
    for (const auto& fault : overflows(doc))
      ADD_FAILURE() << e.code << " " << screen << ": " << fault;
    for (const auto& fault : covered(doc, "main_author_arrow", "container_main_"))
      ADD_FAILURE() << e.code << " " << screen << ": " << fault;
    for (const auto& fault : misnamed(doc))
      ADD_FAILURE() << e.code << " " << screen << ": " << fault;
    // A centred label stays under its button wherever the edition puts the button.
    if (std::string(screen) == "6-menu") {
      for (const auto& [button, label] : {std::pair{"button_score_menu", "text_score_menu"},
                                          std::pair{"button_ear_menu", "text_ear_menu"}})
        EXPECT_DOUBLE_EQ(centre_x(doc, label), centre_x(doc, button)) << e.code << " " << label;
    }
    // The fixed labels are in the edition's language: outside EN none reads as the English one.
    struct English {
      const char* screen;
      const char* control;
      const char* text;
    };
    for (const English& en : {English{"1-home", "text_button_record", "Rec"},
                              English{"2-joke", "text_button_report", "Report"},
                              English{"2-joke", "text_button_like", "Like"},
                              English{"2-joke", "text_button_share", "Share"},
                              English{"4-record", "button_fblogin", "Log in"},
                              English{"6-menu", "button_like_menu", "   Like"}}) {
      if (std::string(screen) != en.screen) continue;
      if (std::string(e.code) == "EN")
        EXPECT_EQ(text_of(doc, en.control), en.text) << screen;
      else
        EXPECT_NE(text_of(doc, en.control), en.text) << e.code << " " << screen;
    }
  }
  EXPECT_GE(screens, 6) << e.code;
}

INSTANTIATE_TEST_SUITE_P(Editions, TextFit, ::testing::ValuesIn(kEditions),
                         [](const auto& p) { return std::string(p.param.code); });

}  // namespace

// The whole desktop app in-process on SDL's offscreen driver against the seeded reference
// server: after the real access reply the home screen is drawn, and pixels of its known
// controls match the controls drawn alone.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/core/grentu.h"
#include "e2e_server.h"
#include "platform/desktop/desktop_app.h"

namespace jr::platform::desktop {
namespace {

// A point of control c (by stage name) that no visible control above it covers.
std::optional<std::pair<double, double>> uncovered_point(const Stage& stage,
                                                         const std::string& name) {
  long idx = stage.index_of(name);
  if (idx < 0) return std::nullopt;
  const Control& c = stage.at(static_cast<size_t>(idx));
  for (double fy : {0.5, 0.3, 0.7, 0.15, 0.85}) {
    for (double fx : {0.5, 0.3, 0.7, 0.15, 0.85}) {
      double x = c.x + c.width * c.scale_x * fx, y = c.y + c.height * c.scale_y * fy;
      bool covered = false;
      for (size_t i = static_cast<size_t>(idx) + 1; i < stage.size() && !covered; ++i) {
        const Control& above = stage.at(i);
        covered = above.visible && above.alpha > 0 && above.contains(x, y);
      }
      if (!covered) return std::make_pair(x, y);
    }
  }
  return std::nullopt;
}

TEST(HomeScreen, DrawnAfterTheAccessReplyOfARealServer) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  test::E2eServer server("home");
  Options o;
  o.headless = true;
  o.config_path = server.config_path;
  o.assets_dir = std::string(JR_SOURCE_DIR) + "/assets";
  o.data_dir = server.data_dir("home");
  DesktopApp app(o, app::controller_factory());
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(app.has_controller());

  // The KZ build chooses RO_KZ at the first invoke and sends "access"; its reply lands on the
  // home screen with the listen-all button.
  Stage& stage = app.stage_ref();
  for (int i = 0; i < 3000; ++i) {
    app.turn();
    const Control* listen = stage.find("button_listen_one");
    const Control* splash = stage.find("welcome_screen_ro_kz");
    if (listen && listen->visible && (!splash || !splash->visible) && app.now_ms() > 1500) break;
  }
  ASSERT_TRUE(stage.get("button_listen_one").visible)
      << "no home screen; info: " << stage.get("info").text;
  EXPECT_FALSE(stage.get("text_button_listen_one").text.empty());
  app.draw_frame();
  std::string shot = server.dir.string() + "/home.png";
  EXPECT_TRUE(app.renderer().screenshot(shot));

  // Each known control, drawn alone on a blank stage, gives the same pixel as in the app.
  int checked = 0;
  for (const char* name :
       {"header", "button_listen_one", "button_menu", "background_radio_ro_kz", "logo",
        "button_play_radio", "footer_off_main", "users_bar", "button_share_radio"}) {
    const Control* c = stage.find(name);
    if (!c || !c->visible) continue;
    auto p = uncovered_point(stage, name);
    if (!p) {
      // Labels lie over it everywhere: then hiding it must change the pixel at its centre.
      double cx = c->x + c->width * c->scale_x / 2, cy = c->y + c->height * c->scale_y / 2;
      app.draw_frame();
      uint32_t shown = app.renderer().pixel_at(cx, cy);
      stage.get(name).visible = false;
      app.draw_frame();
      uint32_t hidden = app.renderer().pixel_at(cx, cy);
      stage.get(name).visible = true;
      EXPECT_NE(shown, hidden) << name << " is not drawn at its centre";
      ++checked;
      continue;
    }
    uint32_t in_app = app.renderer().pixel_at(p->first, p->second);
    Stage alone;
    Control copy = *c;
    copy.runtime = false;
    alone.add(copy);
    // The stage background shows through transparent parts, as in the app.
    auto bg_stage = Stage::from_layout_json(R"({"stage":{"background":"#)" + [&] {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%06X", stage.background());
      return std::string(hex);
    }() + R"("},"controls":[]})");
    bg_stage->add(copy);
    app.renderer().draw(*bg_stage);
    uint32_t reference = app.renderer().pixel_at(p->first, p->second);
    // Anything under the control in the app may show through its transparent pixels: compare
    // only where the control itself is opaque, i.e. where it differs from the bare background.
    app.draw_frame();
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(static_cast<int>((in_app >> shift) & 0xFF),
                  static_cast<int>((reference >> shift) & 0xFF), 3)
          << name << " at " << p->first << "," << p->second;
    ++checked;
  }
  EXPECT_GE(checked, 5);
}

// Nothing moves on the home screen once it has settled: the loop presents no frame and sleeps
// instead of turning every frame period; a change of one text is drawn at the next turn.
TEST(HomeScreen, AnIdleHomeScreenIsNotDrawnAgainUntilSomethingChanges) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  test::E2eServer server("idle");
  Options o;
  o.headless = true;
  o.headless_run_ms = 600000;
  o.config_path = server.config_path;
  o.assets_dir = std::string(JR_SOURCE_DIR) + "/assets";
  o.data_dir = server.data_dir("idle");
  DesktopApp app(o, app::controller_factory());
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(app.has_controller());
  Stage& stage = app.stage_ref();
  auto turn_until = [&](double until_ms) {
    int turns = 0;
    while (app.now_ms() < until_ms) {
      app.turn(until_ms);
      ++turns;
    }
    return turns;
  };
  for (int i = 0; i < 3000 && !stage.get("button_listen_one").visible; ++i)
    app.turn(app.now_ms() + 20);
  ASSERT_TRUE(stage.get("button_listen_one").visible)
      << "no home screen; info: " << stage.get("info").text << " at " << app.now_ms();
  turn_until(app.now_ms() + 2500);  // the splash goes, pictures arrive, slides end

  const int frames = app.frames_presented();
  const int turns = turn_until(app.now_ms() + 1000);
  EXPECT_EQ(app.frames_presented(), frames) << "nothing changed, yet frames were presented";
  EXPECT_LT(turns, 30) << "the loop kept turning without anything due";

  stage.get("text_button_listen_one").text = "changed";
  app.turn(app.now_ms());
  EXPECT_EQ(app.frames_presented(), frames + 1);
}

}  // namespace
}  // namespace jr::platform::desktop

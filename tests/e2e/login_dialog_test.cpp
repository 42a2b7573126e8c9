// The whole desktop app in-process against the seeded reference server: the Facebook stand-in's
// login dialog, opened before the access reply builds the leaderboard's rows, stays above them
// and its Continue button takes the tap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/core/grentu.h"
#include "e2e_server.h"
#include "platform/desktop/desktop_app.h"
#include "platform/input/pointer_rules.h"

namespace jr::platform::desktop {
namespace {

TEST(LoginDialog, StaysAboveTheRowsTheAccessReplyBuildsAndTakesTheTap) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  test::E2eServer server("login_dialog");
  Options o;
  o.headless = true;
  o.config_path = server.config_path;
  o.assets_dir = std::string(JR_SOURCE_DIR) + "/assets";
  o.data_dir = server.data_dir("app");
  DesktopApp app(o, app::controller_factory());
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(app.has_controller());
  Stage& stage = app.stage_ref();

  // The dialog comes up at launch, before the access reply.
  std::optional<FbLoginResult> result;
  app.facebook().login({"public_profile"}, [&](const FbLoginResult& r) { result = r; });
  ASSERT_TRUE(app.facebook().open());
  const Control* row = nullptr;
  for (int i = 0; i < 3000 && !(row && row->visible); ++i) {
    app.turn();
    row = stage.find("container_main_author_1");
  }
  ASSERT_TRUE(row && row->visible) << "no leaderboard rows; info: " << stage.get("info").text;
  EXPECT_LT(stage.index_of("container_main_author_1"), stage.index_of("fb_dialog_cover"));

  std::string why;
  EXPECT_FALSE(touch_point(stage, "container_main_author_1", &why));
  EXPECT_NE(why.find("is covered by fb_dialog_"), std::string::npos) << why;
  ASSERT_TRUE(tap_control(app.pointer(), stage, "fb_dialog_continue", app.now_ms(), &why)) << why;
  for (int i = 0; i < 3000 && !result; ++i) app.turn();
  // The dialog took the tap and asked the Graph stand-in (which knows no test user here, so
  // the answer is a refusal, not a cancel).
  ASSERT_TRUE(result);
  EXPECT_NE(result->kind, FbLoginResult::Kind::Cancelled);
  EXPECT_FALSE(app.facebook().open());
}

}  // namespace
}  // namespace jr::platform::desktop

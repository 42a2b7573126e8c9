// The desktop input rules: taps, slide-offs, the swipe recogniser, overlays that cover the app,
// focus and filtered typing, arrow keys as swipes.
#include "platform/desktop/input.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "recording_handler.h"
#include "sdl_fixture.h"

namespace jr::platform::desktop {
namespace {

TEST(RecogniseSwipe, OneDirectionOnOneAxis) {
  struct Case {
    double dx, dy, ms;
    bool swipe;
    SwipeDirection dir;
  };
  const Case cases[] = {
      {-80, 5, 200, true, SwipeDirection::Left},
      {80, -10, 200, true, SwipeDirection::Right},
      {3, -90, 250, true, SwipeDirection::Up},
      {-12, 60, 250, true, SwipeDirection::Down},
      {kSwipeMinDistance - 1, 0, 100, false, {}},  // too short
      {60, 50, 100, false, {}},                    // diagonal: neither axis dominates
      {120, 0, kSwipeMaxMs + 1, false, {}},        // too slow: a drag, not a swipe
      {0, 0, 50, false, {}},
  };
  for (const auto& c : cases) {
    SwipeResult r = recognise_swipe(c.dx, c.dy, c.ms);
    EXPECT_EQ(r.swipe, c.swipe) << c.dx << "," << c.dy;
    if (c.swipe) {
      EXPECT_EQ(r.direction, c.dir) << c.dx << "," << c.dy;
    }
  }
}

constexpr const char* kLayout = R"({"controls": [
  {"name": "back", "kind": "shape", "x": 0, "y": 0, "width": 320, "height": 480, "takes_touches": false},
  {"name": "play", "kind": "picture", "x": 10, "y": 10, "width": 50, "height": 50},
  {"name": "play_label", "kind": "text", "x": 10, "y": 10, "width": 50, "height": 20, "takes_touches": false},
  {"name": "play_click", "kind": "picture", "x": 10, "y": 10, "width": 50, "height": 50, "visible": false},
  {"name": "field", "kind": "input", "x": 10, "y": 100, "width": 200, "height": 20, "allowed": "abc", "max_chars": 3},
  {"name": "dialog_ok", "kind": "button", "x": 100, "y": 300, "width": 80, "height": 30}
]})";

class FakeOverlay : public Overlay {
 public:
  bool is_open = false;
  std::vector<std::string> taps;
  bool open() const override { return is_open; }
  bool owns(const std::string& c) const override { return c.rfind("dialog_", 0) == 0; }
  void on_tap(const std::string& c) override { taps.push_back(c); }
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::start_sdl();
    stage = Stage::from_layout_json(kLayout);
    router = std::make_unique<InputRouter>(*stage, app);
    router->add_overlay(&overlay);
  }
  std::unique_ptr<Stage> stage;
  test::RecordingHandler app;
  FakeOverlay overlay;
  std::unique_ptr<InputRouter> router;
};

TEST_F(InputTest, TapOnAControlThenTheScreenWideHandler) {
  router->pointer_down(20, 40, 0);
  router->pointer_move(22, 41);
  router->pointer_up(22, 41, 120);
  EXPECT_EQ(app.joined(), "press play; lift play; tap play; screen_tap play");
  EXPECT_EQ(app.ups, 1);
}

TEST_F(InputTest, TapWhereNoControlTakesTouches) {
  router->pointer_down(300, 200, 0);
  router->pointer_up(300, 200, 80);
  EXPECT_EQ(app.joined(), "screen_tap ");
}

TEST_F(InputTest, LeavingTheControlIsASlideOffAndNoTap) {
  router->pointer_down(20, 20, 0);
  router->pointer_move(25, 25);
  router->pointer_move(100, 25);  // off the picture
  router->pointer_move(20, 20);   // back on: the press is over already
  router->pointer_up(20, 20, 900);
  EXPECT_EQ(app.joined(), "press play; slide_off play");
  EXPECT_EQ(app.moves, 3);
}

TEST_F(InputTest, SwipeAcrossTheScreen) {
  router->pointer_down(250, 250, 0);
  router->pointer_move(200, 252);
  router->pointer_up(150, 255, 150);
  EXPECT_EQ(app.joined(), "swipe left");
}

TEST_F(InputTest, SwipeStartingOnAControlSlidesOffIt) {
  router->pointer_down(20, 20, 0);
  router->pointer_up(20, 200, 150);  // straight down, off the picture
  EXPECT_EQ(app.joined(), "press play; slide_off play; swipe down");
}

TEST_F(InputTest, ScriptedTapLiftsOnThePressedTwin) {
  // The app's press handler shows the pressed image over the idle one.
  struct ShowTwin : test::RecordingHandler {
    Stage* stage = nullptr;
    void on_press(const std::string& c) override {
      RecordingHandler::on_press(c);
      if (c == "play") stage->get("play_click").visible = true;
    }
  } twin_app;
  twin_app.stage = stage.get();
  router->set_handler(twin_app);
  EXPECT_TRUE(router->tap("play"));
  EXPECT_EQ(twin_app.joined(),
            "press play; lift play_click; tap play_click; screen_tap play_click");
  EXPECT_FALSE(router->tap("nothing_by_this_name"));
}

TEST_F(InputTest, AnOpenOverlayTakesItsTapsAndCoversTheApp) {
  overlay.is_open = true;
  router->pointer_down(120, 310, 0);
  router->pointer_up(120, 310, 50);
  router->pointer_down(20, 20, 100);  // the app's control under the dialog's cover
  router->pointer_up(20, 20, 150);
  router->swipe(SwipeDirection::Left);
  EXPECT_EQ(overlay.taps, std::vector<std::string>{"dialog_ok"});
  EXPECT_EQ(app.joined(), "");
  overlay.is_open = false;
  router->swipe(SwipeDirection::Left);
  EXPECT_EQ(app.joined(), "swipe left");
}

TEST_F(InputTest, FocusAndTypingAreFilteredByTheField) {
  router->pointer_down(20, 110, 0);
  router->pointer_up(20, 110, 50);
  EXPECT_EQ(router->focused(), "field");
  router->text_typed("axb");
  router->text_typed("cab");  // the field holds 3 characters at most
  router->key(13);
  EXPECT_EQ(stage->get("field").text, "abc");
  router->key(8);
  EXPECT_EQ(stage->get("field").text, "ab");
  EXPECT_EQ(app.log.front(), "focus_in field");
  // Every key reaches the app, the refused "x" (120) too.
  EXPECT_NE(std::find(app.log.begin(), app.log.end(), "key field 120"), app.log.end());
  EXPECT_NE(std::find(app.log.begin(), app.log.end(), "key field 13"), app.log.end());
  router->arrow(SwipeDirection::Right);  // arrows belong to the field while it has focus
  router->pointer_down(300, 400, 100);   // a touch elsewhere takes the focus away
  router->pointer_up(300, 400, 150);
  router->arrow(SwipeDirection::Right);
  EXPECT_EQ(app.log.back(), "swipe right");
  EXPECT_EQ(app.log[app.log.size() - 3], "focus_out field");
}

TEST_F(InputTest, MinimiseIsDeactivateAndRestoreIsInvoke) {
  struct Identity : InputRouter::Mapper {
    double stage_x(double x) const override { return x; }
    double stage_y(double y) const override { return y; }
  } map;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  router->handle(e, map);
  router->handle(e, map);  // once per minimise
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  router->handle(e, map);
  EXPECT_EQ(app.joined(), "deactivate; invoke");
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_UP;
  router->handle(key, map);
  EXPECT_EQ(app.log.back(), "swipe up");
}

}  // namespace
}  // namespace jr::platform::desktop

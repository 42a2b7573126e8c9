// The desktop's SDL translation: mouse buttons and motion in window pixels reach the shared
// pointer rules in stage coordinates, typed text the focused field, arrows are swipes, minimise
// is deactivate and restore is invoke.
#include "platform/desktop/input.h"

#include <gtest/gtest.h>

#include "sdl_fixture.h"
#include "tests/platform/recording_handler.h"

namespace jr::platform::desktop {
namespace {

// Hands hand-built SDL events to SdlInput::handle and checks what comes out the other side: the
// calls the recording handler logged, the text in the stage's field and SDL's own text input
// state. The tests poll no event queue, so each one sets the exact order of its events. The mapper
// travels with each call, which lets a test think in window pixels while the layout below is in
// stage units.
constexpr const char* kLayout = R"({"controls": [
  {"name": "play", "kind": "picture", "x": 10, "y": 10, "width": 50, "height": 50},
  {"name": "field", "kind": "input", "x": 10, "y": 100, "width": 200, "height": 20}
]})";

// The window is twice the stage.
struct Half : SdlInput::Mapper {
  // A window x of 60 gives stage 30, inside "play", which spans 10 to 60 on both axes.
  double stage_x(double x) const override { return x / 2; }
  double stage_y(double y) const override { return y / 2; }
};

class DesktopInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::start_sdl();
    stage = Stage::from_layout_json(kLayout);
    rules = std::make_unique<PointerRules>(*stage, &app);
    // Built last, because it takes the stage, the rules and the handler.
    input = std::make_unique<SdlInput>(*stage, *rules, app);
  }
  void button(Uint32 type, int wx, int wy) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = wx;
    e.button.y = wy;
    input->handle(e, map);
  }
  void motion(int wx, int wy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = wx;
    e.motion.y = wy;
    input->handle(e, map);
  }
  // Members are destroyed in reverse order, so input goes before the rules, and the rules before
  // the handler and the stage they were given. Keep that order when adding one.
  std::unique_ptr<Stage> stage;
  test::RecordingHandler app;
  std::unique_ptr<PointerRules> rules;
  std::unique_ptr<SdlInput> input;
  Half map;
};

TEST_F(DesktopInputTest, TheLeftButtonIsTheFingerInStageCoordinates) {
  button(SDL_MOUSEBUTTONDOWN, 60, 60);  // stage 30, 30: on "play"
  // Stage 31, 32 is still on "play", so the release counts as a lift and a tap, not a slide_off.
  motion(62, 64);
  button(SDL_MOUSEBUTTONUP, 62, 64);
  EXPECT_EQ(app.joined(), "press play; lift play; tap play; screen_tap play");
  EXPECT_EQ(app.moves, 1);
  SDL_Event right{};
  right.type = SDL_MOUSEBUTTONDOWN;
  right.button.button = SDL_BUTTON_RIGHT;
  right.button.x = right.button.y = 60;
  input->handle(right, map);  // other buttons touch nothing
  EXPECT_FALSE(rules->pointer_is_down());
}

TEST_F(DesktopInputTest, TextGoesToTheFocusedFieldWithTextInputOn) {
  button(SDL_MOUSEBUTTONDOWN, 40, 220);  // stage 20, 110: the field
  button(SDL_MOUSEBUTTONUP, 40, 220);
  EXPECT_TRUE(SDL_IsTextInputActive());
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "hi");
  input->handle(t, map);
  EXPECT_EQ(stage->get("field").text, "hi");
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_BACKSPACE;
  input->handle(k, map);
  EXPECT_EQ(stage->get("field").text, "h");
  // Stage 300, 450 lies outside both controls.
  button(SDL_MOUSEBUTTONDOWN, 600, 900);  // elsewhere: the focus goes, and text input with it
  button(SDL_MOUSEBUTTONUP, 600, 900);
  EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(DesktopInputTest, MinimiseIsDeactivateAndRestoreIsInvoke) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  input->handle(e, map);
  // The same event again must not log a second deactivate.
  input->handle(e, map);  // once per minimise
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  input->handle(e, map);
  EXPECT_EQ(app.joined(), "deactivate; invoke");
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_UP;
  input->handle(key, map);
  // The log still holds the two earlier entries, so just the last one is compared.
  EXPECT_EQ(app.log.back(), "swipe up");
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // A false return is how handle reports that the program should end.
  EXPECT_FALSE(input->handle(quit, map));
}

TEST_F(DesktopInputTest, LosingTheWindowCancelsTheStroke) {
  button(SDL_MOUSEBUTTONDOWN, 60, 60);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input->handle(e, map);
  // The press already ended as a slide_off, so this late release must add no lift or tap.
  button(SDL_MOUSEBUTTONUP, 60, 60);
  EXPECT_EQ(app.joined(), "press play; slide_off play");
}

}  // namespace
}  // namespace jr::platform::desktop

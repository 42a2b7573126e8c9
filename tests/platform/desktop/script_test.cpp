// The script language: every step form parses, bad lines name their line, and the runner
// plays steps against a host, waiting and checking as it goes.
#include "platform/desktop/script.h"

#include <gtest/gtest.h>

#include "recording_handler.h"
#include "sdl_fixture.h"

namespace jr::platform::desktop {
namespace {

// Tests a script from text to effect. parse_script turns lines into steps or into one message with
// the line number, and ScriptRunner then plays the steps on a ScriptHost. The runner is given the
// time as a number on each run() call, so waits and time-outs pass without sleeping. The fake host
// joins a real InputRouter to a recording handler, so taps and drags are judged by their effect on
// the app.
TEST(ParseScript, EveryStepForm) {
  std::string err;
  auto steps = parse_script(
      "# a demo\n"
      "tap button_english\n"
      "\n"
      "swipe up\n"
      "type text_search Ion Creanga\n"
      "key text_search 13\n"
      "wait 250\n"
      "wait-until info text Jokes loaded\\nnow 3000\n"
      "wait-until logo visible 5000\n"
      "expect info text \n"
      "expect grey_cover hidden\n"
      "mic take.wav\n"
      "invoke grentu://id=12\n"
      "invoke\n"
      "screenshot out/home.png\n"
      "ad-fail-next\n"
      "drag button_slider_square 60 0\n"
      "quit\n",
      &err);
  ASSERT_TRUE(steps) << err;
  // Eighteen lines less the comment and the blank one.
  ASSERT_EQ(steps->size(), 16u);
  const auto& s = *steps;
  EXPECT_EQ(s[0].op, ScriptStep::Op::Tap);
  EXPECT_EQ(s[0].name, "button_english");
  // Skipped lines still count, so the number matches what an editor shows.
  EXPECT_EQ(s[0].line, 2);
  EXPECT_EQ(s[1].number, 2);  // up
  EXPECT_EQ(s[2].text, "Ion Creanga");
  EXPECT_EQ(s[3].number, 13);
  // The script holds a backslash and an n, which the parser turns into a line break. The last word
  // is the time-out and not part of the text.
  EXPECT_EQ(s[5].text, "Jokes loaded\nnow");
  EXPECT_EQ(s[5].number, 3000);
  EXPECT_EQ(s[6].condition, "visible");
  // Nothing after "text" is valid and expects an empty text.
  EXPECT_EQ(s[7].text, "");
  EXPECT_EQ(s[10].name, "grentu://id=12");
  EXPECT_TRUE(s[10].has_argument);
  EXPECT_FALSE(s[11].has_argument);
  EXPECT_EQ(s[12].name, "out/home.png");
  // The line gives no code, so this is the default.
  EXPECT_EQ(s[13].number, 3);
  EXPECT_EQ(s[14].op, ScriptStep::Op::Drag);
  EXPECT_EQ(s[14].dx, 60);
  // The default duration in milliseconds, as the line gives only the distances.
  EXPECT_EQ(s[14].number, 300);
}

TEST(ParseScript, BadLinesNameTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"tap\n", "line 1: tap needs a control name"},
      {"tap a\nswipe sideways\n", "line 2: swipe needs left, right, up or down"},
      {"wait soon\n", "line 1: wait needs milliseconds"},
      {"wait-until logo visible\n", "line 1: wait-until ends with a time-out in milliseconds"},
      {"expect logo shiny\n", "line 1: expect needs visible, hidden or text"},
      {"dance\n", "line 1: unknown step \"dance\""},
      {"key field enter\n", "line 1: key needs a control and a key code"},
      {"drag knob 10\n", "line 1: drag needs a control, DX and DY (and optionally milliseconds)"},
  };
  for (const auto& [text, why] : cases) {
    std::string err;
    EXPECT_FALSE(parse_script(text, &err)) << text;
    EXPECT_EQ(err, why);
  }
}

// Notes what the runner asks for instead of doing it, and reports success for the microphone file
// and the screenshot.
class FakeHost : public ScriptHost {
 public:
  explicit FakeHost(Stage& s) : stage_(s), router_(s, app) {}
  InputRouter& input() override { return router_; }
  Stage& stage() override { return stage_; }
  bool feed_mic(const std::string& p, std::string*) override {
    fed.push_back(p);
    return true;
  }
  void invoke(const std::vector<std::string>& a) override { app.on_invoke(a); }
  void deactivate() override { app.on_deactivate(); }
  bool screenshot(const std::string& p) override {
    shots.push_back(p);
    return true;
  }
  void ad_fail_next(int) override {}
  // Must stay declared before router_, whose constructor is given this handler.
  test::RecordingHandler app;
  std::vector<std::string> fed, shots;

 private:
  Stage& stage_;
  InputRouter router_;
};

TEST(ScriptRunner, WaitsUntilAConditionAndCountsFailedExpectations) {
  test::start_sdl();
  auto stage = Stage::from_layout_json(R"({"controls":[
    {"name":"info","kind":"text","text":"Loading.."},
    {"name":"go","kind":"button","width":10,"height":10}]})");
  FakeHost host(*stage);
  std::string err;
  auto steps = parse_script(
      "tap go\n"
      "wait-until info text Ready 1000\n"
      "expect info text Ready\n"
      "expect go hidden\n"
      "wait-until nothing visible 100\n"
      "invoke\n"
      "screenshot a.png\n",
      &err);
  ASSERT_TRUE(steps) << err;
  ScriptRunner runner(std::move(*steps), "");
  double t = 0;
  // True means there are steps left: the wait that follows is not yet met.
  EXPECT_TRUE(runner.run(t, host));  // the tap
  EXPECT_EQ(host.app.joined(), "press go; lift go; tap go; screen_tap go");
  // Reaches 500 ms, short of the 1000 ms time-out.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(runner.run(t += 100, host));  // still waiting
  stage->get("info").text = "Ready";
  bool running = true;
  // The limit of 20 turns stops a runner that never finishes from hanging the test. The steps of
  // 50 ms also let the 100 ms wait for "nothing" run out.
  for (int i = 0; i < 20 && running; ++i) running = runner.run(t += 50, host);
  EXPECT_FALSE(running);
  EXPECT_EQ(runner.failures(), 2);  // "go" is visible, "nothing" never appears
  // A failed expectation or wait is counted and the script goes on, so the last two steps still
  // run.
  EXPECT_EQ(host.app.log.back(), "invoke");
  EXPECT_EQ(host.shots, std::vector<std::string>{"a.png"});
}

TEST(ScriptRunner, DragGoesThroughThePointerRules) {
  test::start_sdl();
  auto stage = Stage::from_layout_json(R"({"controls":[
    {"name":"knob","kind":"button","x":100,"y":100,"width":20,"height":20}]})");
  FakeHost host(*stage);
  std::string err;
  // The knob is 20 wide, so 80 to the right ends well outside it, while 5 down from its middle
  // stays on it.
  auto steps = parse_script("drag knob 80 0 200\ndrag knob 0 5 900\n", &err);
  ASSERT_TRUE(steps) << err;
  ScriptRunner runner(std::move(*steps), "");
  runner.run(0, host);
  runner.run(1000, host);
  // A quick long stroke leaves the knob and is a swipe; a short slow one stays a tap.
  EXPECT_EQ(
      host.app.joined(),
      "press knob; slide_off knob; swipe right; press knob; lift knob; tap knob; screen_tap knob");
  // Both strokes together.
  EXPECT_EQ(host.app.moves, 20);
  // The stroke that slid off still ends with a release of its own.
  EXPECT_EQ(host.app.ups, 2);
}

TEST(ControlMeets, AbsentControlsAreHiddenAndTextless) {
  Control c;
  c.text = "x";
  EXPECT_TRUE(control_meets(&c, "visible", ""));
  EXPECT_TRUE(control_meets(&c, "text", "x"));
  EXPECT_FALSE(control_meets(&c, "text", "y"));
  EXPECT_TRUE(control_meets(nullptr, "hidden", ""));
  // An absent control has no text at all, which is not the same as an empty one.
  EXPECT_FALSE(control_meets(nullptr, "text", ""));
  c.visible = false;
  EXPECT_TRUE(control_meets(&c, "hidden", ""));
}

}  // namespace
}  // namespace jr::platform::desktop

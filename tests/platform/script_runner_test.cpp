// The script language: every step form parses, bad lines name their line, and the runner
// plays steps against a host through the pointer rules, waiting and checking as it goes.
#include "platform/script_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/platform/recording_handler.h"

namespace jr::platform {
namespace {

// Scripts are written as text, parsed into steps, and handed to a runner that gets its clock as a
// plain number, so waits and time-outs pass without real time. A fake host joins a real stage and
// real pointer rules to a recording handler, so a step's effect shows up as log lines, recorded
// paths or stored files. Failed checks are counted by the runner and the script plays on, which is
// why tests give it turns first and read failures() afterwards. The parser, the check of a single
// condition and the step table are also tested on their own.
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
  // 18 lines give 16 steps: the comment line and the blank one make none.
  ASSERT_EQ(steps->size(), 16u);
  const auto& s = *steps;
  EXPECT_EQ(s[0].op, ScriptStep::Op::Tap);
  EXPECT_EQ(s[0].name, "button_english");
  EXPECT_EQ(s[0].line, 2);
  EXPECT_EQ(s[1].number, 2);  // up
  EXPECT_EQ(s[2].text, "Ion Creanga");
  EXPECT_EQ(s[3].number, 13);
  // The script holds a backslash and an n, which the parser turns into a line break. The last
  // word, 3000, is split off as the time-out and is not part of the text.
  EXPECT_EQ(s[5].text, "Jokes loaded\nnow");
  EXPECT_EQ(s[5].number, 3000);
  EXPECT_EQ(s[6].condition, "visible");
  // An empty text is a valid expectation, not a missing argument.
  EXPECT_EQ(s[7].text, "");
  EXPECT_EQ(s[10].name, "grentu://id=12");
  // has_argument tells an invoke with an argument from a bare one, which is valid too.
  EXPECT_TRUE(s[10].has_argument);
  EXPECT_FALSE(s[11].has_argument);
  EXPECT_EQ(s[12].name, "out/home.png");
  // With no number given, ad-fail-next takes 3.
  EXPECT_EQ(s[13].number, 3);
  EXPECT_EQ(s[14].op, ScriptStep::Op::Drag);
  EXPECT_EQ(s[14].dx, 60);
  // A drag without a duration lasts 300 ms.
  EXPECT_EQ(s[14].number, 300);
}

TEST(ParseScript, BadLinesNameTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"tap\n", "line 1: tap needs a control name"},
      {"tap a\nswipe sideways\n", "line 2: swipe needs left, right, up or down"},
      {"wait soon\n", "line 1: wait needs milliseconds"},
      {"wait-until logo visible\n", "line 1: wait-until ends with a time-out in milliseconds"},
      {"expect logo shiny\n",
       "line 1: expect needs visible, hidden, text, text-exact, at, alpha or colour"},
      {"expect logo at 3\n", "line 1: expect at needs X and Y"},
      {"expect logo alpha half\n", "line 1: expect alpha needs a number"},
      {"expect logo colour #FF0000\n", "line 1: expect colour needs RRGGBB"},
      {"tap-at 10\n", "line 1: tap-at needs X and Y"},
      {"expect-link\n", "line 1: expect-link needs a link"},
      {"dump\n", "line 1: dump needs a file"},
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

// Holds the stage by reference, so the stage must outlive the host. The pointer rules report to
// app, and invoke and deactivate go straight to the same handler, so touches and calls land in one
// log in the order they happened. Files, microphone input and screenshots are only noted in memory
// and succeed every time.
class FakeHost : public ScriptHost {
 public:
  explicit FakeHost(Stage& s) : stage_(s), rules_(s, &app) {}
  PointerRules& pointer() override { return rules_; }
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
  std::vector<std::string> opened_links() override { return links; }
  std::optional<std::string> persisted(const std::string& store, const std::string& key) override {
    // Tests fill saved under "store/key"; a key that is not there comes back as nullopt, which
    // differs from an empty value.
    auto it = saved.find(store + "/" + key);
    if (it == saved.end()) return std::nullopt;
    return it->second;
  }
  bool write_file(const std::string& path, const std::string& text) override {
    files[path] = text;
    return true;
  }
  test::RecordingHandler app;
  std::vector<std::string> fed, shots, links;
  std::map<std::string, std::string> saved, files;

 private:
  Stage& stage_;
  PointerRules rules_;
};

// The tap runs in the first turn and the first wait then holds the script. Turns at 100 to 500
// change nothing, since "info" still reads "Loading.." and the 1000 ms are not over. The steps
// behind the two failures still run, as the last log line and the screenshot show.
TEST(ScriptRunner, WaitsUntilAConditionAndCountsFailedExpectations) {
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
  EXPECT_TRUE(runner.run(t, host));  // the tap
  EXPECT_EQ(host.app.joined(), "press go; lift go; tap go; screen_tap go");
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(runner.run(t += 100, host));  // still waiting
  // The stage changes between turns, as an app would change it; the wait sees this at its next
  // turn, at 550.
  stage->get("info").text = "Ready";
  bool running = true;
  // The limit of 20 turns makes a runner that never finishes fail the test instead of hanging it.
  for (int i = 0; i < 20 && running; ++i) running = runner.run(t += 50, host);
  EXPECT_FALSE(running);
  EXPECT_EQ(runner.failures(), 2);  // "go" is visible, "nothing" never appears
  EXPECT_EQ(host.app.log.back(), "invoke");
  EXPECT_EQ(host.shots, std::vector<std::string>{"a.png"});
}

// Two turns are enough for two drags with 20 moves between them, so a drag does not need a turn
// for each of its moves.
TEST(ScriptRunner, DragGoesThroughThePointerRules) {
  auto stage = Stage::from_layout_json(R"({"controls":[
    {"name":"knob","kind":"button","x":100,"y":100,"width":20,"height":20}]})");
  FakeHost host(*stage);
  std::string err;
  auto steps = parse_script("drag knob 80 0 200\ndrag knob 0 5 900\n", &err);
  ASSERT_TRUE(steps) << err;
  ScriptRunner runner(std::move(*steps), "");
  runner.run(0, host);
  runner.run(1000, host);
  // A quick long stroke leaves the knob and is a swipe; a short slow one stays a tap.
  EXPECT_EQ(
      host.app.joined(),
      "press knob; slide_off knob; swipe right; press knob; lift knob; tap knob; screen_tap knob");
  // joined() shows neither moves nor ups, so the counters prove that both strokes moved and were
  // each released once.
  EXPECT_EQ(host.app.moves, 20);
  EXPECT_EQ(host.app.ups, 2);
}

// One step of a script, parsed (the test's own lines are well formed).
ScriptStep step(const std::string& line) {
  std::string err;
  auto steps = parse_script(line + "\n", &err);
  EXPECT_TRUE(steps && steps->size() == 1) << line << ": " << err;
  // EXPECT_TRUE lets the test go on after a failure, so a line that did not parse yields a default
  // step; front() on an empty list would be undefined.
  return steps && !steps->empty() ? steps->front() : ScriptStep{};
}

// Position is compared with some tolerance: x 10.2 meets "at 10 20", while y 20 does not meet 21.
// Colours match in either letter case. In the wait-until line, one of the two blanks before 100
// belongs to the text and the other separates the time-out.
TEST(ControlMeets, EachConditionAsAPersonSeesIt) {
  Control c;
  c.name = "info";
  c.kind = ControlKind::Text;
  c.text = " two  words ";
  c.x = 10.2;
  c.y = 20;
  c.alpha = 0.5;
  c.text_color = 0x33CC00;
  const std::pair<const char*, bool> cases[] = {
      {"expect info visible", true},
      {"expect info hidden", false},
      {"expect info text two  words", true},  // text: the blanks around do not count
      {"expect info text-exact  two  words ", true},
      {"expect info text-exact two  words", false},  // text-exact: every blank counts
      {"expect info at 10 20", true},
      {"expect info at 10 21", false},
      {"expect info alpha 0.5", true},
      {"expect info alpha 1", false},
      {"expect info colour 33cc00", true},
      {"expect info colour 33CC01", false},
      {"wait-until info text-exact  two  words  100", true},
  };
  for (const auto& [line, meets] : cases) EXPECT_EQ(control_meets(&c, step(line)), meets) << line;
  // A control that does not exist counts as hidden, but it has no text, not even an empty one.
  EXPECT_TRUE(control_meets(nullptr, step("expect info hidden")));
  EXPECT_FALSE(control_meets(nullptr, step("expect info text ")));
  c.visible = false;
  EXPECT_TRUE(control_meets(&c, step("expect info hidden")));
  Control shape;
  shape.kind = ControlKind::Shape;
  shape.fill = 0x102030;
  // A shape shows its fill, whereas the text control above was judged by text_color.
  EXPECT_EQ(shown_colour(shape), 0x102030u);
}

// "cover" comes later in the list and lies over all of "under", so a tap on "under" is refused.
// Both refused taps count as failures and send no event, so the log starts with "cover". A tap-at
// names no control: at 300, 300 it meets nothing and gives a screen_tap with an empty name, which
// is no failure.
TEST(ScriptRunner, TouchesOnlyWhatAPersonCouldTouch) {
  auto stage = Stage::from_layout_json(R"({"controls":[
    {"name":"go","kind":"button","width":40,"height":40},
    {"name":"gone","kind":"button","x":100,"width":40,"height":40,"visible":false},
    {"name":"under","kind":"button","x":200,"width":40,"height":40},
    {"name":"cover","kind":"shape","x":190,"width":60,"height":60}]})");
  FakeHost host(*stage);
  std::string err;
  auto steps = parse_script("tap gone\ntap under\ntap cover\ntap-at 20 20\ntap-at 300 300\n", &err);
  ASSERT_TRUE(steps) << err;
  ScriptRunner runner(std::move(*steps), "");
  for (int i = 0; i < 10 && runner.run(i, host);) ++i;
  EXPECT_EQ(runner.failures(), 2);  // hidden, covered
  EXPECT_EQ(host.app.joined(),
            "press cover; lift cover; tap cover; screen_tap cover; "
            "press go; lift go; tap go; screen_tap go; screen_tap ");
}

// A link ending in * matches by its beginning. A store key without a store name is looked up in
// main_stored_data, and en_store:heard names its store before the colon. "voted" was never saved,
// so that check fails.
TEST(ScriptRunner, ChecksLinksThePersistedStoreAndDumpsTheStage) {
  auto stage = Stage::from_layout_json(R"({"controls":[
    {"name":"title","kind":"text","x":5,"y":6,"width":100,"height":20,"text":" A  joke ",
     "text_color":"#112233","font_size":18},
    {"name":"logo","kind":"picture","width":10,"height":10,"alpha":0.25,"visible":false}]})");
  FakeHost host(*stage);
  host.links = {"https://example.org/a"};
  host.saved["main_stored_data/installation"] = "77";
  host.saved["en_store/heard"] = "1,2";
  std::string err;
  auto steps = parse_script(
      "expect-link https://example.org/a\n"
      "expect-link https://example.org/b\n"
      "expect-link https://example.org/*\n"
      "expect-store installation 77\n"
      "expect-store en_store:heard 1,2\n"
      "expect-store en_store:voted 3\n"
      "dump out/stage.json\n",
      &err);
  ASSERT_TRUE(steps) << err;
  ScriptRunner runner(std::move(*steps), "");
  for (int i = 0; i < 10 && runner.run(i, host);) ++i;
  EXPECT_EQ(runner.failures(), 2);  // link b, voted
  ASSERT_EQ(host.files.count("out/stage.json"), 1u);
  // The dump is parsed back instead of compared as text, so its layout and key order may change
  // freely.
  auto doc = nlohmann::json::parse(host.files["out/stage.json"]);
  ASSERT_EQ(doc["controls"].size(), 2u);
  const auto& title = doc["controls"][0];
  EXPECT_EQ(title["name"], "title");
  EXPECT_EQ(title["text"], " A  joke ");
  EXPECT_EQ(title["x"], 5);
  EXPECT_EQ(title["y"], 6);
  EXPECT_EQ(title["width"], 100);
  // Colours are dumped as six hex digits without the # of the layout.
  EXPECT_EQ(title["colour"], "112233");
  EXPECT_EQ(title["font_size"], 18);
  EXPECT_EQ(title["order"], 0);
  EXPECT_EQ(title["takes_touches"], true);
  const auto& logo = doc["controls"][1];
  EXPECT_EQ(logo["alpha"], 0.25);
  // Hidden controls are dumped as well, and order is the place in the layout's list.
  EXPECT_EQ(logo["visible"], false);
  EXPECT_EQ(logo["order"], 1);
  EXPECT_EQ(logo["scale_x"], 1);
}

// Before the first turn the wait is reckoned from the time passed in: 100 + 30 = 130. Once a turn
// has begun it, the end stays fixed, so asking at 110 still gives 130. A wait-until reports its
// time-out, 130 + 10000, yet ends at any earlier turn that finds its condition met. After the last
// step the answer is -1.
TEST(ScriptRunner, SaysWhenItNextNeedsATurn) {
  auto stage = Stage::from_layout_json(R"({"controls":[{"name":"info","kind":"text"}]})");
  FakeHost host(*stage);
  std::string err;
  auto steps = parse_script("wait 30\nwait-until info text Ready 10000\n", &err);
  ASSERT_TRUE(steps) << err;
  ScriptRunner runner(std::move(*steps), "");
  EXPECT_EQ(runner.next_due_ms(100), 130);
  EXPECT_TRUE(runner.run(100, host));
  EXPECT_EQ(runner.next_due_ms(110), 130);
  EXPECT_TRUE(runner.run(130, host));
  EXPECT_EQ(runner.next_due_ms(130), 10130);
  stage->get("info").text = "Ready";
  EXPECT_FALSE(runner.run(140, host));
  EXPECT_EQ(runner.next_due_ms(140), -1);
}

// The step table is the one list of steps: each kind parses from its usage line, and the
// platform's README documents every one of them and every condition.
TEST(ScriptSteps, EveryKindParsesFromItsUsageAndIsDocumented) {
  std::ifstream in(JR_SOURCE_DIR "/platform/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  const std::string doc = readme.str();
  // A README that cannot be opened reads as empty, and the test stops here rather than report each
  // step as undocumented.
  ASSERT_FALSE(doc.empty());
  const auto docs = script_step_docs();
  // A new kind of step needs this number raised, as well as its line in the README.
  EXPECT_EQ(docs.size(), 22u);  // one entry per ScriptStep::Op
  for (const auto& d : docs) {
    std::string usage = d.usage;
    std::string escaped;  // a | inside a table cell is written \|
    for (char ch : usage) escaped += ch == '|' ? std::string("\\|") : std::string(1, ch);
    EXPECT_NE(doc.find("`" + escaped + "`"), std::string::npos) << usage << " is not in the README";
    EXPECT_FALSE(std::string(d.what).empty()) << usage;
    // The usage with its placeholders filled in is a step of its own kind.
    std::string line;
    std::istringstream words(usage);
    for (std::string w; words >> w;) {
      // Of alternatives such as a|b the first is tried. This comes before the placeholders are
      // replaced, so that a first alternative can itself be one.
      if (w.find('|') != std::string::npos) w = w.substr(0, w.find('|'));
      if (w == "NAME") w = "button";
      if (w == "X" || w == "Y" || w == "DX" || w == "DY" || w == "MS" || w == "CODE") w = "5";
      if (w == "CONDITION") w = "visible";
      // Optional arguments are left out, so each step is parsed in its shortest form. Words not
      // listed here stay as they are and serve as their own argument.
      if (w == "[MS]" || w == "[ARG]" || w == "[CODE]") continue;
      if (w == "[STORE:]KEY") w = "key";
      line += (line.empty() ? "" : " ") + w;
    }
    std::string err;
    auto steps = parse_script(line + "\n", &err);
    ASSERT_TRUE(steps) << usage << " as \"" << line << "\": " << err;
    ASSERT_EQ(steps->size(), 1u);
  }
  // Only the opening backtick is part of the search, so a condition documented with its operands
  // behind it is found too.
  for (const auto& c : script_condition_words())
    EXPECT_NE(doc.find("`" + c), std::string::npos) << "condition " << c;
}

}  // namespace
}  // namespace jr::platform

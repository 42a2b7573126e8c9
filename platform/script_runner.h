// The script language of the drivers (`jokeradio --script`, the web page's runner): steps parsed
// from text and played against the stage through the pointer rules and a few platform hooks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/input/keyboard_focus.h"
#include "platform/input/pointer_rules.h"
#include "platform/stage.h"

namespace jr::platform {

struct ScriptStep {
  enum class Op {
    Tap,
    TapAt,
    Press,
    Lift,
    Swipe,
    Focus,
    Type,
    Key,
    Wait,
    WaitUntil,
    Expect,
    ExpectLink,
    ExpectStore,
    Dump,
    Mic,
    Invoke,
    Deactivate,
    Screenshot,
    Quit,
    AdFailNext,
    Drag,
    Keyboard
  } op;
  int line = 0;
  std::string name;           // control, file, store key, link or invoke argument
  std::string condition;      // wait-until, expect: visible hidden text text-exact at alpha colour
  std::string text;           // typed or expected text (with \n as a line break), stored value
  double number = 0;          // ms, key code, swipe: 0 left 1 right 2 up 3 down, ad code, alpha,
                              // keyboard: the NavKey (keyboard_focus.h), dx 1 with Shift
  double dx = 0, dy = 0;      // drag: how far the finger moves; at, tap-at: the stage point
  bool has_argument = false;  // invoke with an argument
};

// Parses a whole script; on a bad line returns nullopt with error = "line N: why".
std::optional<std::vector<ScriptStep>> parse_script(const std::string& text, std::string* error);

// Every step kind as platform/README.md's table writes it ("tap NAME") and what it does, from
// the one table that also parses and runs it.
struct ScriptStepDoc {
  const char* usage;
  const char* what;
};
std::vector<ScriptStepDoc> script_step_docs();
// The conditions of wait-until and expect: visible, hidden, text, ...
std::vector<std::string> script_condition_words();

// Whether a control meets the condition of a wait-until or expect step. An absent control is
// hidden and meets nothing else.
bool control_meets(const Control* c, const ScriptStep& step);
// How a control looks to those checks: visible, text, position, alpha, colour.
std::string describe_control(const Control* c, const std::string& name);

// The colour a person sees of a control: the text colour of texts and inputs, the fill of
// shapes, the tint of tinted pictures and buttons, else the fill.
uint32_t shown_colour(const Control& c);

// Every control's drawn state as JSON, bottom-most first: name, kind, x, y, width, height,
// scale_x, scale_y, alpha, visible, text (exactly as held), colour ("RRGGBB"), font, font_size,
// order (stacking index, 0 bottom-most), takes_touches, overlay; plus the stage's size.
std::string dump_stage_json(const Stage& stage);

// What a script needs of the platform beyond the stage and the pointer rules.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual Stage& stage() = 0;
  virtual PointerRules& pointer() = 0;
  virtual bool feed_mic(const std::string& wav_path, std::string* error) = 0;
  virtual void invoke(const std::vector<std::string>& args) = 0;
  virtual void deactivate() = 0;
  virtual bool screenshot(const std::string& png_path) = 0;
  virtual void ad_fail_next(int code) = 0;
  // Every link the app asked the device to open, oldest first.
  virtual std::vector<std::string> opened_links() = 0;
  // The value of a key of a store as the store backend persisted it (its text form), nullopt
  // when absent there.
  virtual std::optional<std::string> persisted(const std::string& store,
                                               const std::string& key) = 0;
  // Writes a text file (dump); false when it cannot.
  virtual bool write_file(const std::string& path, const std::string& text) = 0;
};

struct ScriptTurn;

// Plays the steps. The platform calls run() once per turn of its main loop with its clock.
class ScriptRunner {
 public:
  ScriptRunner(std::vector<ScriptStep> steps, std::string script_dir)
      : steps_(std::move(steps)), dir_(std::move(script_dir)) {}

  // Runs the steps that can run at now_ms (one action per turn, so timers, frames and replies
  // run between steps as they would between a person's touches); returns false once the script
  // has ended (after its last step or a quit).
  bool run(double now_ms, ScriptHost& host);
  int failures() const { return failures_; }
  bool done() const { return next_ >= steps_.size(); }
  // When the script next needs a turn: now while it has actions to run, the end of a wait, or
  // -1 once it has ended. A platform on a simulated clock may jump its clock there.
  double next_due_ms(double now_ms) const;

 private:
  friend struct ScriptTurn;  // what a step sees of the runner while it runs
  void fail(const ScriptStep& s, const std::string& why);
  std::string resolve(const std::string& path) const;
  std::vector<ScriptStep> steps_;
  std::string dir_;
  size_t next_ = 0;
  bool waiting_ = false;
  double wait_until_ms_ = 0;
  int failures_ = 0;
};

}  // namespace jr::platform

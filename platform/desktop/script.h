// The --script runner: a text file of steps (tap, swipe, type, wait-until, expect, screenshot..)
// played against the running app from the main loop; failed expectations make a non-zero exit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/input.h"
#include "platform/stage.h"

namespace jr::platform::desktop {

struct ScriptStep {
  enum class Op {
    Tap,
    Press,
    Lift,
    Swipe,
    Focus,
    Type,
    Key,
    Wait,
    WaitUntil,
    Expect,
    Mic,
    Invoke,
    Deactivate,
    Screenshot,
    Quit,
    AdFailNext,
    Drag
  } op;
  int line = 0;
  std::string name;           // control, file, or invoke argument
  std::string condition;      // "visible" | "hidden" | "text" (wait-until, expect)
  std::string text;           // typed or expected text (with \n as a line break)
  double number = 0;          // ms, key code, swipe: 0 left 1 right 2 up 3 down, ad code, drag ms
  double dx = 0, dy = 0;      // drag: how far the finger moves, stage pixels
  bool has_argument = false;  // invoke with an argument
};

// Parses a whole script; on a bad line returns nullopt with error = "line N: why".
std::optional<std::vector<ScriptStep>> parse_script(const std::string& text, std::string* error);

// Whether a control meets a condition ("visible", "hidden", "text" with the expected text).
// An absent control is hidden and has no text.
bool control_meets(const Control* c, const std::string& condition, const std::string& text);

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual InputRouter& input() = 0;
  virtual Stage& stage() = 0;
  virtual bool feed_mic(const std::string& wav_path, std::string* error) = 0;
  virtual void invoke(const std::vector<std::string>& args) = 0;
  virtual void deactivate() = 0;
  virtual bool screenshot(const std::string& png_path) = 0;
  virtual void ad_fail_next(int code) = 0;
};

class ScriptRunner {
 public:
  ScriptRunner(std::vector<ScriptStep> steps, std::string script_dir)
      : steps_(std::move(steps)), dir_(std::move(script_dir)) {}

  // Runs the steps that can run at now_ms; returns false once the script has ended (after its
  // last step or a quit).
  bool run(double now_ms, ScriptHost& host);
  int failures() const { return failures_; }
  bool done() const { return next_ >= steps_.size(); }

 private:
  void fail(const ScriptStep& s, const std::string& why);
  std::vector<ScriptStep> steps_;
  std::string dir_;
  size_t next_ = 0;
  bool waiting_ = false;
  double wait_until_ms_ = 0;
  int failures_ = 0;
};

}  // namespace jr::platform::desktop

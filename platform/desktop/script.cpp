// The script language of the jokeradio executable: one step per line, "#" starts a comment.
// Steps act on named controls through the same input routing as a real finger.
#include "platform/desktop/script.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace jr::platform::desktop {

namespace {
// Scans left to right and consumes an escape as a pair, so an escaped backslash followed by n
// stays a backslash and an n rather than becoming a line break. A backslash before any other
// character, or at the very end, is copied as it is.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else
      out += s[i];
  }
  return out;
}

// Succeeds when strtod consumes the whole string, so "300" passes and "300ms" fails. An empty
// string fails before out is touched, but a partly read one has already overwritten it; callers
// must go by the result, not by out.
bool to_number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

// Splits off the first word; rest keeps its inner spaces.
std::string word(std::string& rest) {
  size_t a = rest.find_first_not_of(" \t");
  if (a == std::string::npos) {
    rest.clear();
    return {};
  }
  size_t b = rest.find_first_of(" \t", a);
  std::string w = rest.substr(a, b == std::string::npos ? std::string::npos : b - a);
  // Drops just the one separator after the word, so further spaces stay at the front of rest. That
  // lets a type step enter text that begins with spaces.
  rest = b == std::string::npos ? std::string() : rest.substr(b + 1);
  return w;
}

// Also strips the carriage return that getline leaves on lines ending in CR LF; without that it
// would stick to the last word of a step.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}
}  // namespace

// Works in one pass and stops at the first bad line, so a script with a mistake yields no steps at
// all instead of running halfway. error may be null when the caller doesn't want the reason.
std::optional<std::vector<ScriptStep>> parse_script(const std::string& text, std::string* error) {
  std::vector<ScriptStep> steps;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  auto bad = [&](const std::string& why) -> std::optional<std::vector<ScriptStep>> {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are skipped, so the number matches what an editor
    // shows.
    ++line;
    std::string rest = trim(raw);
    if (rest.empty() || rest[0] == '#') continue;
    std::string cmd = word(rest);
    ScriptStep s{};
    s.line = line;
    // Takes the next word off rest, so it must run before the step's other arguments are read.
    auto need_name = [&]() -> bool {
      s.name = word(rest);
      return !s.name.empty();
    };
    if (cmd == "tap" || cmd == "press" || cmd == "lift" || cmd == "focus") {
      s.op = cmd == "tap"     ? ScriptStep::Op::Tap
             : cmd == "press" ? ScriptStep::Op::Press
             : cmd == "lift"  ? ScriptStep::Op::Lift
                              : ScriptStep::Op::Focus;
      if (!need_name()) return bad(cmd + " needs a control name");
    } else if (cmd == "swipe") {
      s.op = ScriptStep::Op::Swipe;
      std::string d = word(rest);
      // The number is cast straight to SwipeDirection when the step runs, so these four values
      // must keep matching that enum's order.
      if (d == "left")
        s.number = 0;
      else if (d == "right")
        s.number = 1;
      else if (d == "up")
        s.number = 2;
      else if (d == "down")
        s.number = 3;
      else
        return bad("swipe needs left, right, up or down");
    } else if (cmd == "type") {
      s.op = ScriptStep::Op::Type;
      if (!need_name()) return bad("type needs a control name");
      // Whatever follows the name is the text, inner spaces included; it may be empty. Spaces at
      // the end of the line are already gone through trim.
      s.text = unescape(rest);
    } else if (cmd == "key") {
      s.op = ScriptStep::Op::Key;
      if (!need_name() || !to_number(word(rest), s.number))
        return bad("key needs a control and a key code");
    } else if (cmd == "wait") {
      s.op = ScriptStep::Op::Wait;
      if (!to_number(word(rest), s.number) || s.number < 0) return bad("wait needs milliseconds");
    } else if (cmd == "wait-until" || cmd == "expect") {
      bool until = cmd == "wait-until";
      s.op = until ? ScriptStep::Op::WaitUntil : ScriptStep::Op::Expect;
      if (!need_name()) return bad(cmd + " needs a control name");
      s.condition = word(rest);
      if (s.condition != "visible" && s.condition != "hidden" && s.condition != "text")
        return bad(cmd + " needs visible, hidden or text");
      rest = trim(rest);
      // The time-out is the last word, which leaves the expected text free to contain spaces. For
      // "wait-until status text On air 5000" the cut falls before 5000, giving number 5000 and
      // text "On air".
      if (until) {
        size_t cut = rest.find_last_of(" \t");
        std::string ms = cut == std::string::npos ? rest : rest.substr(cut + 1);
        if (!to_number(ms, s.number)) return bad("wait-until ends with a time-out in milliseconds");
        rest = cut == std::string::npos ? std::string() : trim(rest.substr(0, cut));
      }
      if (s.condition == "text")
        s.text = unescape(rest);
      else if (!rest.empty())
        return bad("unexpected words after " + s.condition);
    } else if (cmd == "mic" || cmd == "screenshot") {
      s.op = cmd == "mic" ? ScriptStep::Op::Mic : ScriptStep::Op::Screenshot;
      // Takes the rest of the line rather than one word, so file names may contain spaces.
      s.name = trim(rest);
      if (s.name.empty()) return bad(cmd + " needs a file");
    } else if (cmd == "invoke") {
      s.op = ScriptStep::Op::Invoke;
      s.name = trim(rest);
      s.has_argument = !s.name.empty();
    } else if (cmd == "drag") {
      // drag NAME DX DY [MS]: a finger down on the control's centre, moved by (DX, DY) in ten
      // steps over MS (300 by default) and lifted; quick long strokes are swipes as well.
      s.op = ScriptStep::Op::Drag;
      s.number = 300;
      std::string ms;
      // The || chain reads name, DX, DY and MS strictly in that order, each call to word
      // shortening rest. When MS is absent, to_number is not called and the 300 set above stands.
      if (!need_name() || !to_number(word(rest), s.dx) || !to_number(word(rest), s.dy) ||
          (!(ms = word(rest)).empty() && !to_number(ms, s.number)))
        return bad("drag needs a control, DX and DY (and optionally milliseconds)");
    } else if (cmd == "deactivate") {
      s.op = ScriptStep::Op::Deactivate;
    } else if (cmd == "quit") {
      s.op = ScriptStep::Op::Quit;
    } else if (cmd == "ad-fail-next") {
      s.op = ScriptStep::Op::AdFailNext;
      std::string code = word(rest);
      s.number = 3;
      if (!code.empty() && !to_number(code, s.number))
        return bad("ad-fail-next takes an error code");
    } else {
      return bad("unknown step \"" + cmd + "\"");
    }
    steps.push_back(std::move(s));
  }
  return steps;
}

bool control_meets(const Control* c, const std::string& condition, const std::string& text) {
  if (condition == "visible") return c && c->visible;
  // A missing control counts as hidden, so a misspelt name also meets this condition.
  if (condition == "hidden") return !c || !c->visible;
  // Visibility plays no part here: a hidden control's text matches too.
  if (condition == "text") return c && c->text == text;
  return false;
}

// Records the failure without stopping; the script goes on with its next step.
void ScriptRunner::fail(const ScriptStep& s, const std::string& why) {
  ++failures_;
  std::fprintf(stderr, "script line %d: %s\n", s.line, why.c_str());
}

bool ScriptRunner::run(double now_ms, ScriptHost& host) {
  while (next_ < steps_.size()) {
    const ScriptStep& s = steps_[next_];
    Stage& stage = host.stage();
    // Looked up afresh on each pass, because the stage can change between turns while a step
    // waits.
    const Control* c = s.name.empty() ? nullptr : stage.find(s.name);
    auto describe = [&]() {
      if (!c) return std::string("no control named ") + s.name;
      return s.name + " is " + (c->visible ? "visible" : "hidden") + " with text \"" + c->text +
             "\"";
    };
    if (s.op == ScriptStep::Op::Wait || s.op == ScriptStep::Op::WaitUntil) {
      // The deadline is set once, on the step's first turn; waiting_ keeps later turns from
      // pushing it back. Started at 1000 with 500 ms, the step ends on the first turn at or after
      // 1500.
      if (!waiting_) {
        waiting_ = true;
        wait_until_ms_ = now_ms + s.number;
      }
      // Tested before the deadline, so a condition that comes true just as time runs out still
      // passes.
      if (s.op == ScriptStep::Op::WaitUntil && control_meets(c, s.condition, s.text)) {
        waiting_ = false;
        ++next_;
        continue;
      }
      if (now_ms < wait_until_ms_) return true;  // come back next turn
      waiting_ = false;
      if (s.op == ScriptStep::Op::WaitUntil)
        fail(s, "waited " + std::to_string(static_cast<int>(s.number)) + " ms for " + s.name + " " +
                    s.condition + (s.condition == "text" ? " \"" + s.text + "\"" : "") + "; " +
                    describe());
      // A finished wait doesn't use up the turn: the loop goes straight on to the following step.
      ++next_;
      continue;
    }
    // Advanced before the action, so a failed step is not tried again next turn. s still refers to
    // the current step.
    ++next_;
    switch (s.op) {
      case ScriptStep::Op::Tap:
        if (!host.input().tap(s.name)) fail(s, "cannot tap " + s.name + ": " + describe());
        break;
      case ScriptStep::Op::Press:
        if (!host.input().press(s.name)) fail(s, "cannot press " + s.name + ": " + describe());
        break;
      case ScriptStep::Op::Lift:
        if (!host.input().lift(s.name)) fail(s, "cannot lift on " + s.name + ": " + describe());
        break;
      case ScriptStep::Op::Swipe:
        host.input().swipe(static_cast<SwipeDirection>(static_cast<int>(s.number)));
        break;
      case ScriptStep::Op::Focus:
        if (!c)
          fail(s, describe());
        else
          host.input().focus(s.name);
        break;
      case ScriptStep::Op::Type:
        if (!c) {
          fail(s, describe());
          break;
        }
        // Focus comes first because text_typed takes no control name.
        host.input().focus(s.name);
        host.input().text_typed(s.text);
        break;
      case ScriptStep::Op::Key:
        if (!c) {
          fail(s, describe());
          break;
        }
        host.input().focus(s.name);
        host.input().key(static_cast<int>(s.number));
        break;
      case ScriptStep::Op::Expect:
        if (!control_meets(c, s.condition, s.text))
          fail(s, "expected " + s.name + " " + s.condition +
                      (s.condition == "text" ? " \"" + s.text + "\"" : "") + "; " + describe());
        break;
      case ScriptStep::Op::Mic: {
        std::string path = s.name;
        // The path is tried as written first, then under the script's directory: with dir_
        // "tests", "a.wav" becomes "tests/a.wav" unless "a.wav" itself exists.
        if (!std::filesystem::exists(path) && !dir_.empty()) path = dir_ + "/" + s.name;
        std::string err;
        if (!host.feed_mic(path, &err))
          fail(s, "cannot feed " + s.name + " to the microphone: " + err);
        break;
      }
      case ScriptStep::Op::Invoke:
        host.invoke(s.has_argument ? std::vector<std::string>{s.name} : std::vector<std::string>{});
        break;
      case ScriptStep::Op::Deactivate:
        host.deactivate();
        break;
      case ScriptStep::Op::Screenshot:
        if (!host.screenshot(s.name))
          fail(s, "cannot save the screenshot " + s.name);
        else
          std::printf("screenshot %s\n", s.name.c_str());
        break;
      case ScriptStep::Op::Quit:
        // Moves past the remaining steps so that done() reports true as well.
        next_ = steps_.size();
        return false;
      case ScriptStep::Op::AdFailNext:
        host.ad_fail_next(static_cast<int>(s.number));
        break;
      case ScriptStep::Op::Drag: {
        // Pointer events go to a point, not to a named control, so the control must be on screen.
        if (!c || !c->visible) {
          fail(s, "cannot drag " + s.name + ": " + describe());
          break;
        }
        // The centre uses the scaled size: x 100, width 80 and scale_x 0.5 give 120.
        double x0 = c->x + c->width * c->scale_x / 2, y0 = c->y + c->height * c->scale_y / 2;
        InputRouter& in = host.input();
        in.pointer_down(x0, y0, now_ms);
        for (int k = 1; k <= 10; ++k) in.pointer_move(x0 + s.dx * k / 10, y0 + s.dy * k / 10);
        // All the events are sent within this one turn; the drag's length exists only as the later
        // time passed here, and the main loop doesn't wait for it.
        in.pointer_up(x0 + s.dx, y0 + s.dy, now_ms + s.number);
        break;
      }
      // Both were dealt with before the switch; they are listed so that it names each Op.
      case ScriptStep::Op::Wait:
      case ScriptStep::Op::WaitUntil:
        break;
    }
    // One action per turn of the main loop, so timers, frames and replies run between steps
    // as they would between a person's touches.
    return next_ < steps_.size();
  }
  // Reached when the script is empty, already over, or ends in a wait that has just finished.
  return false;
}

}  // namespace jr::platform::desktop

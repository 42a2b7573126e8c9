// The script language: one step per line, "#" starts a comment. Steps touch the stage through
// the pointer rules at the points a person would touch, and check what a person would see.
#include "platform/script_runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace jr::platform {

namespace {

// Works in one pass from left to right, so an escaped backslash is used up before the character
// after it is looked at: two backslashes and an n give a backslash and an n, not a line break. A
// backslash before another character, or at the end of the string, stays as written.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool to_number(const std::string& s, double& out) {
  // An empty word needs its own check: strtod would read nothing, leave end on the terminating
  // zero and pass as 0.
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole word has to be a number: "12px" stops at the p and fails. isfinite also turns away
  // "inf", "nan" and overflow such as 1e999. On failure out may already have been overwritten, so
  // callers must not use it then.
  return end != nullptr && *end == '\0' && std::isfinite(out);
}

bool to_colour(const std::string& s, double& out) {
  // Exactly six hex digits, with no "#" or "0x" before them. The check comes first because strtoul
  // alone would accept signs, blanks and shorter words.
  if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
  // FF8000 becomes 16744448. A double holds every 24-bit integer exactly, so the cast back to
  // uint32_t in the colour condition loses nothing.
  out = static_cast<double>(std::strtoul(s.c_str(), nullptr, 16));
  return true;
}

// Splits off the first word; rest keeps what follows the one blank after it.
std::string word(std::string& rest) {
  const size_t a = rest.find_first_not_of(" \t");
  if (a == std::string::npos) {
    rest.clear();
    return {};
  }
  const size_t b = rest.find_first_of(" \t", a);
  std::string w = rest.substr(a, b == std::string::npos ? std::string::npos : b - a);
  // Only one blank is dropped, because text-exact compares what is left: after the condition, two
  // blanks and "hi" leave " hi" with its own leading blank.
  rest = b == std::string::npos ? std::string() : rest.substr(b + 1);
  return w;
}

// Takes a carriage return off the ends as well as blanks and tabs, but not a line feed, so a line
// break at either end of a text still counts in a comparison.
std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::string hex6(uint32_t v) {
  char buf[8];
  // The mask keeps the value to six digits, which with the terminating zero fit the eight-byte
  // buffer.
  std::snprintf(buf, sizeof buf, "%06X", v & 0xFFFFFFu);
  return buf;
}

// Uses the stream's default six significant digits, so 0.3333333 is written as 0.333333. It serves
// messages only; the comparisons use the full doubles.
std::string number_text(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// A scripted swipe: a stroke of 120 px in 150 ms through the stage's centre.
constexpr double kSwipeTravel = 120, kSwipeMs = 150;

// One entry per condition of wait-until and expect: its word, how its words are read, when a
// control meets it and how the condition is written back in a failure.
struct ConditionKind {
  const char* word;
  // Reads the words after the condition (a wait-until's time-out already cut off); false when
  // they do not fit, with the step's word and `needs` as the reason.
  bool (*parse)(std::string& rest, ScriptStep& s);
  // Null when the only way to fail is having words left over, or when parse cannot fail;
  // parse_condition_step then writes its general message instead.
  const char* needs;
  bool absent_meets;  // an absent control meets it (only hidden does)
  bool (*meets)(const Control& c, const ScriptStep& s);
  std::string (*arguments)(const ScriptStep& s);  // after the condition in a failure
};

bool nothing_after(std::string& rest, ScriptStep&) {
  return trim(rest).empty();
}
std::string no_arguments(const ScriptStep&) {
  return {};
}
std::string quoted_text(const ScriptStep& s) {
  return " \"" + s.text + "\"";
}

// The one place that defines a condition: parsing, checking, failure messages and the documented
// word list all read this table. The lambdas capture nothing, which lets them convert to plain
// function pointers. The message listing the condition words in parse_condition_step is written by
// hand and has to follow a change here.
const ConditionKind kConditions[] = {
    {"visible", nothing_after, nullptr, false,
     [](const Control& c, const ScriptStep&) { return c.visible; }, no_arguments},
    {"hidden", nothing_after, nullptr, true,
     [](const Control& c, const ScriptStep&) { return !c.visible; }, no_arguments},
    {"text",
     [](std::string& rest, ScriptStep& s) {
       s.text = unescape(trim(rest));
       return true;
     },
     nullptr, false, [](const Control& c, const ScriptStep& s) { return trim(c.text) == s.text; },
     quoted_text},
    {"text-exact",
     [](std::string& rest, ScriptStep& s) {
       // Not trimmed, unlike text above: blanks before and after the words are part of what the
       // control must show, including those at the end of an expect line.
       s.text = unescape(rest);
       return true;
     },
     nullptr, false, [](const Control& c, const ScriptStep& s) { return c.text == s.text; },
     quoted_text},
    {"at",
     [](std::string& rest, ScriptStep& s) {
       // The && chain reads left to right and each word() call takes one word off rest, so X is
       // read before Y. Anything still left after Y makes the line fail.
       return to_number(word(rest), s.dx) && to_number(word(rest), s.dy) && trim(rest).empty();
     },
     "at needs X and Y", false,
     [](const Control& c, const ScriptStep& s) {
       // Less than half a unit off on each axis passes, which absorbs rounding in layouts and
       // tweens: 10.4 meets 10, 10.5 does not.
       return std::fabs(c.x - s.dx) < 0.5 && std::fabs(c.y - s.dy) < 0.5;
     },
     [](const ScriptStep& s) { return " " + number_text(s.dx) + " " + number_text(s.dy); }},
    {"alpha",
     [](std::string& rest, ScriptStep& s) {
       return to_number(word(rest), s.number) && trim(rest).empty();
     },
     "alpha needs a number", false,
     [](const Control& c, const ScriptStep& s) { return std::fabs(c.alpha - s.number) < 0.005; },
     [](const ScriptStep& s) { return " " + number_text(s.number); }},
    {"colour",
     [](std::string& rest, ScriptStep& s) {
       return to_colour(word(rest), s.number) && trim(rest).empty();
     },
     "colour needs RRGGBB", false,
     [](const Control& c, const ScriptStep& s) {
       return shown_colour(c) == static_cast<uint32_t>(s.number);
     },
     [](const ScriptStep& s) { return " " + hex6(static_cast<uint32_t>(s.number)); }},
};

// The result points into a constant table and stays valid for the whole run. Null means the word
// is no condition, and callers have to check for it.
const ConditionKind* condition_named(const std::string& word) {
  for (const auto& k : kConditions)
    if (word == k.word) return &k;
  return nullptr;
}

// The condition as a failure writes it: "NAME text \"...\"".
std::string condition_text(const ScriptStep& s) {
  const ConditionKind* k = condition_named(s.condition);
  return s.name + " " + s.condition + (k ? k->arguments(s) : std::string());
}

// wait-until and expect: NAME CONDITION [ARGUMENTS] (and a wait-until's time-out last).
bool parse_condition_step(const std::string& cmd, std::string& rest, ScriptStep& s,
                          std::string& why) {
  s.name = word(rest);
  if (s.name.empty()) {
    why = cmd + " needs a control name";
    return false;
  }
  // The condition has to be known before the rest is read, since its table entry decides how the
  // remaining words are parsed.
  s.condition = word(rest);
  const ConditionKind* k = condition_named(s.condition);
  if (k == nullptr) {
    why = cmd + " needs visible, hidden, text, text-exact, at, alpha or colour";
    return false;
  }
  if (s.op == ScriptStep::Op::WaitUntil) {
    // The time-out is the last word; text-exact keeps every blank before the one ahead of it.
    const size_t end = rest.find_last_not_of(" \t");
    // For "Hi", two blanks and "500", end is 6 and cut is 3: the time-out is "500" and rest
    // becomes "Hi" with one blank, which text-exact then compares. When "500" stands alone, as
    // after visible, there is no cut and rest becomes empty.
    const size_t cut = end == std::string::npos ? std::string::npos : rest.find_last_of(" \t", end);
    const std::string ms = end == std::string::npos   ? std::string()
                           : cut == std::string::npos ? rest.substr(0, end + 1)
                                                      : rest.substr(cut + 1, end - cut);
    if (!to_number(ms, s.number)) {
      why = "wait-until ends with a time-out in milliseconds";
      return false;
    }
    rest = cut == std::string::npos ? std::string() : rest.substr(0, cut);
  }
  // Runs after the time-out has been cut off; otherwise visible and hidden would refuse it as an
  // unexpected word, and text would take it as part of the text.
  if (!k->parse(rest, s)) {
    why = k->needs ? cmd + " " + k->needs : "unexpected words after " + s.condition;
    return false;
  }
  return true;
}

}  // namespace

// What a step sees while it runs: the host, the clock, its control and the runner's wait.
struct ScriptTurn {
  // Made anew for each step a turn runs and holding only references, so nothing stored here would
  // outlast the turn. What a wait has to remember lives in the runner.
  ScriptRunner& runner;
  ScriptHost& host;
  double now_ms;
  const ScriptStep& s;

  Stage& stage() { return host.stage(); }
  PointerRules& pointer() { return host.pointer(); }
  // Looked up again at every call rather than kept, so a wait-until notices a control that appears
  // or goes away between turns. Steps that have no name get null.
  const Control* control() { return s.name.empty() ? nullptr : stage().find(s.name); }
  std::string describe() { return describe_control(control(), s.name); }
  void fail(const std::string& why) { runner.fail(s, why); }
  std::string resolve(const std::string& path) const { return runner.resolve(path); }
  // Returned by reference so that wait_for can set the runner's own flag, which is still there
  // when the step is run again next turn.
  bool& waiting() { return runner.waiting_; }
  double& wait_until_ms() { return runner.wait_until_ms_; }
  // A finger on the named control, where a person would put it; a failure when there is none.
  std::optional<StagePoint> point_of(const std::string& verb) {
    std::string why;
    // On failure the reason has already been reported when this returns empty, so callers only
    // skip their action and must not call fail again.
    auto p = touch_point(stage(), s.name, &why);
    if (!p) fail("cannot " + verb + " " + s.name + ": " + why);
    return p;
  }
};

namespace {

// How a step's turn ended.
enum class Went {
  Waiting,  // not yet over: the runner comes back to it next turn
  Passed,   // over without an action: the next step runs in this turn
  Acted,    // an action ran: the next step runs next turn
  Quit,     // the script ends here
};

// One entry per step kind: the word that starts its line, how the rest of the line is read, how
// it runs, and how platform/README.md's table writes it and what it does.
struct StepKind {
  const char* word;
  ScriptStep::Op op;
  // Reads the words after the step's own into s; false with why on a bad line.
  bool (*parse)(const std::string& cmd, std::string& rest, ScriptStep& s, std::string& why);
  Went (*run)(ScriptTurn& t);
  const char* usage;
  const char* what;
};

// Always returns false, so a parser can write its check, then || and this call: the message is set
// only when the check failed, and the whole expression is the parser's result.
bool fails(std::string& why, std::string text) {
  why = std::move(text);
  return false;
}

// Leaves the rest of the line unread, so words after quit or deactivate are ignored.
bool no_words(const std::string&, std::string&, ScriptStep&, std::string&) {
  return true;
}

// Takes one word and leaves what follows in rest, which is how type goes on to read its text after
// the name.
bool control_name(const std::string& cmd, std::string& rest, ScriptStep& s, std::string& why) {
  s.name = word(rest);
  return !s.name.empty() || fails(why, cmd + " needs a control name");
}

// The whole rest of the line is the file name, so it may contain blanks.
bool file_name(const std::string& cmd, std::string& rest, ScriptStep& s, std::string& why) {
  s.name = trim(rest);
  return !s.name.empty() || fails(why, cmd + " needs a file");
}

// Shared by wait and wait-until: the clock runs on until the end of the wait (or the condition).
Went wait_for(ScriptTurn& t, bool until) {
  // The deadline is set on the first turn only; setting it every turn would push it ahead for
  // ever. A wait of 200 first run at 1000 ends at the first turn at or after 1200, however many
  // turns come between.
  if (!t.waiting()) {
    t.waiting() = true;
    t.wait_until_ms() = t.now_ms + t.s.number;
  }
  // Checked before the deadline, so a condition that comes true in the very turn the time runs out
  // still passes.
  if (until && control_meets(t.control(), t.s)) {
    t.waiting() = false;
    return Went::Passed;
  }
  if (t.now_ms < t.wait_until_ms()) return Went::Waiting;
  // Every way out of the wait clears the flag. If it stayed set, the next wait step would take
  // over this one's deadline.
  t.waiting() = false;
  // A time-out is counted as a failure but does not end the script: the step still returns Passed
  // and the next one runs in the same turn.
  if (until)
    t.fail("waited " + std::to_string(static_cast<long>(t.s.number)) + " ms for " +
           condition_text(t.s) + "; " + t.describe());
  return Went::Passed;
}

// Reports the outcome of a host call that writes a file: the name on stdout, else a failure.
Went wrote(ScriptTurn& t, bool ok, const char* what, const char* printed) {
  if (!ok)
    t.fail(std::string("cannot ") + what + t.s.name);
  else
    std::printf("%s %s\n", printed, t.s.name.c_str());
  return Went::Acted;
}

// tab and shift-tab give the same key; the keyboard step tells them apart by the word and keeps
// the shift in the step's dx.
constexpr std::pair<const char*, NavKey> kNavKeys[] = {{"tab", NavKey::Tab},
                                                       {"shift-tab", NavKey::Tab},
                                                       {"enter", NavKey::Enter},
                                                       {"space", NavKey::Space},
                                                       {"backspace", NavKey::Backspace},
                                                       {"left", NavKey::Left},
                                                       {"right", NavKey::Right},
                                                       {"up", NavKey::Up},
                                                       {"down", NavKey::Down}};
// The position of a word here is what the step stores, and it indexes the dirs table in swipe's
// run, so both have to keep the same order.
constexpr const char* kSwipeWords[] = {"left", "right", "up", "down"};

using Op = ScriptStep::Op;

// Parsing, running and the documentation all read this table, so a new step needs an Op and one
// entry here. An Op without an entry makes step_kind throw when such a step runs. The
// documentation lists the steps in this order.
const StepKind kSteps[] = {
    {"tap", Op::Tap, control_name,
     [](ScriptTurn& t) {
       if (auto p = t.point_of("tap")) {
         t.pointer().pointer_down(p->x, p->y, t.now_ms);
         t.pointer().pointer_up(p->x, p->y, t.now_ms);
       }
       return Went::Acted;
     },
     "tap NAME",
     "a finger down and up at NAME's touch point; fails when NAME is hidden, covered or takes no "
     "touches"},
    {"tap-at", Op::TapAt,
     [](const std::string&, std::string& rest, ScriptStep& s, std::string& why) {
       return (to_number(word(rest), s.dx) && to_number(word(rest), s.dy) && trim(rest).empty()) ||
              fails(why, "tap-at needs X and Y");
     },
     [](ScriptTurn& t) {
       // Goes straight to the pointer rules without looking for a control, so whatever lies at
       // that point gets the touch, and an empty spot is no failure here.
       t.pointer().pointer_down(t.s.dx, t.s.dy, t.now_ms);
       t.pointer().pointer_up(t.s.dx, t.s.dy, t.now_ms);
       return Went::Acted;
     },
     "tap-at X Y", "a finger down and up at a stage point"},
    {"press", Op::Press, control_name,
     [](ScriptTurn& t) {
       if (auto p = t.point_of("press")) t.pointer().pointer_down(p->x, p->y, t.now_ms);
       return Went::Acted;
     },
     "press NAME", "the finger down on NAME (kept down)"},
    {"lift", Op::Lift, control_name,
     [](ScriptTurn& t) {
       // The finger moves onto the control and comes up there (a tap when it was not down).
       PointerRules& pointer = t.pointer();
       if (auto p = t.point_of("lift on")) {
         if (!pointer.pointer_is_down()) pointer.pointer_down(p->x, p->y, t.now_ms);
         // The move comes before the release so that the finger ends on this control even when it
         // was pressed on another one.
         pointer.pointer_move(p->x, p->y, t.now_ms);
         pointer.pointer_up(p->x, p->y, t.now_ms);
       } else {
         // Without a point to lift at, the press is cancelled, so a finger put down by an earlier
         // step does not stay down into the following ones.
         pointer.pointer_cancel();
       }
       return Went::Acted;
     },
     "lift NAME", "moved onto NAME and lifted there (a tap when it was not down)"},
    {"swipe", Op::Swipe,
     [](const std::string&, std::string& rest, ScriptStep& s, std::string& why) {
       const std::string d = word(rest);
       for (size_t i = 0; i < std::size(kSwipeWords); ++i)
         if (d == kSwipeWords[i]) {
           s.number = static_cast<double>(i);
           return true;
         }
       return fails(why, "swipe needs left, right, up or down");
     },
     [](ScriptTurn& t) {
       // A quick stroke through the stage's centre.
       static const double dirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
       const auto d = static_cast<size_t>(t.s.number);
       const double cx = t.stage().width() / 2, cy = t.stage().height() / 2;
       // For "swipe up" the index is 2 and the direction {0, -1}, so dx is 0 and dy is -120. The
       // stroke starts half of that before the centre: with the centre at y 400 it runs from 460
       // to 340.
       const double dx = dirs[d][0] * kSwipeTravel, dy = dirs[d][1] * kSwipeTravel;
       play_stroke(t.pointer(),
                   straight_stroke(cx - dx / 2, cy - dy / 2, dx, dy, t.now_ms, kSwipeMs));
       return Went::Acted;
     },
     "swipe left|right|up|down", "a stroke of 120 px in 150 ms through the stage's centre"},
    {"drag", Op::Drag,
     [](const std::string&, std::string& rest, ScriptStep& s, std::string& why) {
       // Set before parsing because MS is optional: the last part of the check overwrites it only
       // when a fourth word is there.
       s.number = 300;
       s.name = word(rest);
       std::string ms;
       return (!s.name.empty() && to_number(word(rest), s.dx) && to_number(word(rest), s.dy) &&
               ((ms = word(rest)).empty() || to_number(ms, s.number))) ||
              fails(why, "drag needs a control, DX and DY (and optionally milliseconds)");
     },
     [](ScriptTurn& t) {
       if (auto p = t.point_of("drag"))
         play_stroke(t.pointer(),
                     straight_stroke(p->x, p->y, t.s.dx, t.s.dy, t.now_ms, t.s.number));
       return Went::Acted;
     },
     "drag NAME DX DY [MS]",
     "down on NAME, moved by DX, DY in ten steps and lifted after MS (300 by default); a quick "
     "long stroke is a swipe too, unless the press started a drag"},
    {"focus", Op::Focus, control_name,
     [](ScriptTurn& t) {
       // Only asks that the control exists; unlike tap it does not look for a touch point, so
       // being covered is no failure here.
       if (t.control() == nullptr)
         t.fail(t.describe());
       else
         t.pointer().focus(t.s.name);
       return Went::Acted;
     },
     "focus NAME", "focus an input"},
    {"type", Op::Type,
     [](const std::string& cmd, std::string& rest, ScriptStep& s, std::string& why) {
       if (!control_name(cmd, rest, s, why)) return false;
       s.text = unescape(trim(rest));
       return true;
     },
     [](ScriptTurn& t) {
       if (t.control() == nullptr) {
         t.fail(t.describe());
       } else {
         // Focus has to come first: text_typed takes no control name, so the text goes by the
         // focus.
         t.pointer().focus(t.s.name);
         t.pointer().text_typed(t.s.text);
       }
       return Went::Acted;
     },
     "type NAME TEXT", "focus an input and type into it (filtered as typed by hand)"},
    {"key", Op::Key,
     [](const std::string&, std::string& rest, ScriptStep& s, std::string& why) {
       s.name = word(rest);
       return (!s.name.empty() && to_number(word(rest), s.number)) ||
              fails(why, "key needs a control and a key code");
     },
     [](ScriptTurn& t) {
       if (t.control() == nullptr) {
         t.fail(t.describe());
       } else {
         t.pointer().focus(t.s.name);
         t.pointer().key(static_cast<int>(t.s.number));
       }
       return Went::Acted;
     },
     "key NAME CODE", "focus an input and press a key code in it (13 Enter, 8 backspace)"},
    {"keyboard", Op::Keyboard,
     [](const std::string&, std::string& rest, ScriptStep& s, std::string& why) {
       const std::string k = word(rest);
       for (const auto& [key_name, key] : kNavKeys)
         if (k == key_name) {
           s.number = static_cast<double>(key);
           // dx is borrowed as the shift flag for this step; run reads it back as dx != 0.
           s.dx = k == "shift-tab" ? 1 : 0;
           return true;
         }
       return fails(why, "keyboard needs tab, shift-tab, enter, space, backspace or an arrow");
     },
     [](ScriptTurn& t) {
       // The ring lives in the stage, so this is the same focus the platform's keys move.
       KeyboardFocus keys(t.stage(), t.pointer());
       keys.on_key(static_cast<NavKey>(static_cast<int>(t.s.number)), t.s.dx != 0, t.now_ms);
       return Went::Acted;
     },
     "keyboard tab|shift-tab|enter|space|backspace|left|right|up|down",
     "a key of the keyboard's own focus ring (platform/input/keyboard_focus.h)"},
    {"wait", Op::Wait,
     [](const std::string&, std::string& rest, ScriptStep& s, std::string& why) {
       // Zero is allowed and passes in the turn it is first run; a negative time is refused while
       // parsing.
       return (to_number(word(rest), s.number) && s.number >= 0) ||
              fails(why, "wait needs milliseconds");
     },
     [](ScriptTurn& t) { return wait_for(t, false); }, "wait MS", "let MS pass"},
    {"wait-until", Op::WaitUntil, parse_condition_step,
     [](ScriptTurn& t) { return wait_for(t, true); }, "wait-until NAME CONDITION MS",
     "wait until NAME meets CONDITION (below), at most MS"},
    {"expect", Op::Expect, parse_condition_step,
     [](ScriptTurn& t) {
       if (!control_meets(t.control(), t.s))
         t.fail("expected " + condition_text(t.s) + "; " + t.describe());
       // A check counts as an action too, so the step after it runs on a later turn, also when the
       // check failed.
       return Went::Acted;
     },
     "expect NAME CONDITION", "NAME meets CONDITION now"},
    {"expect-link", Op::ExpectLink,
     [](const std::string&, std::string& rest, ScriptStep& s, std::string& why) {
       s.name = trim(rest);
       return !s.name.empty() || fails(why, "expect-link needs a link");
     },
     [](ScriptTurn& t) {
       const auto links = t.host.opened_links();
       // A trailing "*" stands for any rest (a port or id the script cannot know).
       const std::string& name = t.s.name;
       // back() needs a non-empty name, which the parser above has made sure of.
       const bool prefix = name.back() == '*';
       const std::string want = prefix ? name.substr(0, name.size() - 1) : name;
       bool found = false;
       // rfind with position 0 only tests the start of the link, so "abc*" matches "abc123" but
       // not "xabc". A lone "*" leaves an empty prefix and matches any link, but at least one must
       // have been opened.
       for (const auto& l : links) found = found || (prefix ? l.rfind(want, 0) == 0 : l == want);
       if (!found) {
         std::string all;
         for (const auto& l : links) all += (all.empty() ? "" : ", ") + l;
         t.fail("the app opened no link " + name +
                " (opened: " + (all.empty() ? std::string("none") : all) + ")");
       }
       return Went::Acted;
     },
     "expect-link URL",
     "the app opened the link URL (any time before); a trailing `*` matches any rest"},
    {"expect-store", Op::ExpectStore,
     [](const std::string&, std::string& rest, ScriptStep& s, std::string& why) {
       s.name = word(rest);
       if (s.name.empty()) return fails(why, "expect-store needs a key and a value");
       s.text = unescape(trim(rest));
       return true;
     },
     [](ScriptTurn& t) {
       const std::string& name = t.s.name;
       // Only the first colon separates the store from the key: "a:b:c" means key "b:c" in store
       // "a". A key that itself contains a colon therefore needs its store written out.
       const size_t colon = name.find(':');
       const std::string store =
           colon == std::string::npos ? std::string("main_stored_data") : name.substr(0, colon);
       const std::string key = colon == std::string::npos ? name : name.substr(colon + 1);
       const auto v = t.host.persisted(store, key);
       // An absent key and an empty value are different: expecting an empty value fails when the
       // key is absent.
       if (!v || *v != t.s.text)
         t.fail("expected " + store + " " + key + " persisted as \"" + t.s.text + "\"; it is " +
                (v ? "\"" + *v + "\"" : std::string("absent")));
       return Went::Acted;
     },
     "expect-store [STORE:]KEY VALUE",
     "the store backend persisted VALUE for KEY (store `main_stored_data` unless named)"},
    {"dump", Op::Dump, file_name,
     [](ScriptTurn& t) {
       return wrote(t, t.host.write_file(t.s.name, dump_stage_json(t.stage())), "write ", "dump");
     },
     "dump FILE.json", "writes every control's drawn state (below)"},
    {"screenshot", Op::Screenshot, file_name,
     [](ScriptTurn& t) {
       return wrote(t, t.host.screenshot(t.s.name), "save the screenshot ", "screenshot");
     },
     "screenshot FILE.png", "the frame as it is drawn (platforms that draw)"},
    {"mic", Op::Mic, file_name,
     [](ScriptTurn& t) {
       std::string err;
       // The name goes through resolve, so the script can name a WAV lying beside it whatever the
       // working directory is.
       if (!t.host.feed_mic(t.resolve(t.s.name), &err))
         t.fail("cannot feed " + t.s.name + " to the microphone: " + err);
       return Went::Acted;
     },
     "mic FILE.wav", "the microphone's samples come from the WAV (beside the script unless found)"},
    {"invoke", Op::Invoke,
     [](const std::string&, std::string& rest, ScriptStep& s, std::string&) {
       s.name = trim(rest);
       // Tells an invoke without a link from one with a link, so that run passes either an empty
       // list or a list of exactly one entry.
       s.has_argument = !s.name.empty();
       return true;
     },
     [](ScriptTurn& t) {
       t.host.invoke(t.s.has_argument ? std::vector<std::string>{t.s.name}
                                      : std::vector<std::string>{});
       return Went::Acted;
     },
     "invoke [ARG]", "the app is invoked (with a link)"},
    {"deactivate", Op::Deactivate, no_words,
     [](ScriptTurn& t) {
       t.host.deactivate();
       return Went::Acted;
     },
     "deactivate", "the app leaves the foreground"},
    {"ad-fail-next", Op::AdFailNext,
     [](const std::string&, std::string& rest, ScriptStep& s, std::string& why) {
       const std::string code = word(rest);
       s.number = 3;
       return code.empty() || to_number(code, s.number) ||
              fails(why, "ad-fail-next takes an error code");
     },
     [](ScriptTurn& t) {
       t.host.ad_fail_next(static_cast<int>(t.s.number));
       return Went::Acted;
     },
     "ad-fail-next [CODE]", "the next advert fails to load (code 3 by default)"},
    {"quit", Op::Quit, no_words, [](ScriptTurn&) { return Went::Quit; }, "quit", "ends the run"},
};

const StepKind* step_named(const std::string& word) {
  for (const auto& k : kSteps)
    if (word == k.word) return &k;
  return nullptr;
}

// Every step that came out of parse_script got its op from this table and is found again; the
// throw is for an Op added without its entry.
const StepKind& step_kind(Op op) {
  for (const auto& k : kSteps)
    if (k.op == op) return k;
  throw std::logic_error("script: a step kind without an entry");
}

}  // namespace

std::vector<ScriptStepDoc> script_step_docs() {
  std::vector<ScriptStepDoc> out;
  for (const auto& k : kSteps) out.push_back({k.usage, k.what});
  return out;
}

std::vector<std::string> script_condition_words() {
  std::vector<std::string> out;
  for (const auto& k : kConditions) out.emplace_back(k.word);
  return out;
}

// All or nothing: the first bad line ends the parse with no steps, and its reason goes to error
// unless that is null. A text of only blank lines and comments is valid and gives an empty list.
std::optional<std::vector<ScriptStep>> parse_script(const std::string& text, std::string* error) {
  std::vector<ScriptStep> steps;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are skipped, so the numbers in messages match the
    // lines of the script's text.
    ++line;
    // getline leaves the carriage return of a CRLF ending on the line. It has to go here because
    // text-exact does not trim and would compare it.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Leading blanks go; trailing ones stay for text-exact and are trimmed elsewhere.
    const size_t start = raw.find_first_not_of(" \t");
    // "#" starts a comment only as the first character after the blanks; further along the line it
    // belongs to the step's words, so a text may contain it.
    if (start == std::string::npos || raw[start] == '#') continue;
    std::string rest = raw.substr(start);
    const std::string cmd = word(rest);
    const StepKind* kind = step_named(cmd);
    ScriptStep s{};
    s.line = line;
    std::string why = "unknown step \"" + cmd + "\"";
    if (kind != nullptr) s.op = kind->op;
    // The null check has to stay first, since || then skips the parse call. why already holds the
    // unknown-step message for that case, and a failing parser replaces it.
    if (kind == nullptr || !kind->parse(cmd, rest, s, why)) {
      if (error) *error = "line " + std::to_string(line) + ": " + why;
      return std::nullopt;
    }
    steps.push_back(std::move(s));
  }
  return steps;
}
uint32_t shown_colour(const Control& c) {
  // Text and inputs are judged by the colour of their letters, a shape by its fill, and pictures
  // and buttons by their tint when they have one. The return after the switch serves a kind
  // outside the listed values.
  switch (c.kind) {
    case ControlKind::Text:
    case ControlKind::Input:
      return c.text_color;
    case ControlKind::Shape:
      return c.fill;
    case ControlKind::Picture:
    case ControlKind::Button:
      return c.has_tint ? c.tint : c.fill;
  }
  return c.fill;
}

bool control_meets(const Control* c, const ScriptStep& s) {
  const ConditionKind* k = condition_named(s.condition);
  if (k == nullptr) return false;
  // An absent control meets only hidden, so "expect NAME hidden" passes when the stage has no
  // control of that name, while every other condition fails.
  if (c == nullptr) return k->absent_meets;
  return k->meets(*c, s);
}
std::string describe_control(const Control* c, const std::string& name) {
  if (c == nullptr) return "no control named " + name;
  return name + " is " + (c->visible ? "visible" : "hidden") + " at " + number_text(c->x) + " " +
         number_text(c->y) + ", alpha " + number_text(c->alpha) + ", colour " +
         hex6(shown_colour(*c)) + ", with text \"" + c->text + "\"";
}

std::string dump_stage_json(const Stage& stage) {
  using nlohmann::ordered_json;
  // The ordered kind of JSON keeps keys in the order they are added, so two dumps can be compared
  // line by line.
  ordered_json doc;
  doc["stage"] = {{"width", stage.width()}, {"height", stage.height()}};
  ordered_json controls = ordered_json::array();
  // Indexed by the numeric value of ControlKind, so the order and number of names must follow that
  // enum; a kind added there needs its name here.
  static const char* const kinds[] = {"picture", "shape", "text", "input", "button"};
  for (size_t i = 0; i < stage.size(); ++i) {
    const Control& c = stage.at(i);
    controls.push_back({{"name", c.name},
                        {"kind", kinds[static_cast<int>(c.kind)]},
                        {"x", c.x},
                        {"y", c.y},
                        {"width", c.width},
                        {"height", c.height},
                        {"scale_x", c.scale_x},
                        {"scale_y", c.scale_y},
                        {"alpha", c.alpha},
                        {"visible", c.visible},
                        {"text", c.text},
                        {"colour", hex6(shown_colour(c))},
                        {"font", c.font},
                        {"font_size", c.font_size},
                        {"order", i},
                        {"takes_touches", c.takes_touches},
                        {"overlay", c.overlay},
                        {"accessible_name", accessible_name_of(stage, c)},
                        {"focus_ring", stage.focus_ring() == c.name}});
  }
  doc["controls"] = std::move(controls);
  // Texts are the app's own UTF-8 or bytes typed by a user: invalid bytes become U+FFFD.
  return doc.dump(1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

void ScriptRunner::fail(const ScriptStep& s, const std::string& why) {
  // A failure is only counted and printed: the script goes on with its next step, so one run can
  // report several failures.
  ++failures_;
  std::fprintf(stderr, "script line %d: %s\n", s.line, why.c_str());
}

std::string ScriptRunner::resolve(const std::string& path) const {
  // A path that exists as given wins over one beside the script. When neither exists the joined
  // path is returned all the same, and opening it is left to report the error.
  if (std::filesystem::exists(path) || dir_.empty()) return path;
  return dir_ + "/" + path;
}

double ScriptRunner::next_due_ms(double now_ms) const {
  // -1 means the script is over and cannot be taken for a time to wait for.
  if (next_ >= steps_.size()) return -1;
  const ScriptStep& s = steps_[next_];
  // A wait of 200 not yet begun at 1000 is due at 1200; once begun, it still answers 1200 when
  // asked at 1100. For wait-until this is the latest time: its condition may be met earlier, which
  // only shows when run is called in between.
  if (s.op == ScriptStep::Op::Wait || s.op == ScriptStep::Op::WaitUntil)
    return waiting_ ? wait_until_ms_ : now_ms + s.number;
  return now_ms;
}

// Runs steps until one acts or has to wait, so at most one action happens per call and the app can
// react before the next step. True means there is more to do; false, given also right after the
// last action, means the script is over.
bool ScriptRunner::run(double now_ms, ScriptHost& host) {
  while (next_ < steps_.size()) {
    ScriptTurn turn{*this, host, now_ms, steps_[next_]};
    switch (step_kind(turn.s.op).run(turn)) {
      case Went::Waiting:
        return true;  // come back next turn
      case Went::Passed:
        ++next_;
        continue;
      case Went::Acted:
        ++next_;
        return next_ < steps_.size();
      case Went::Quit:
        // Moving past the last step makes the end lasting: later calls return false at once and
        // next_due_ms gives -1.
        next_ = steps_.size();
        return false;
    }
  }
  return false;
}
}  // namespace jr::platform

// The script language: one step per line, "#" starts a comment. Steps touch the stage through
// the pointer rules at the points a person would touch, and check what a person would see.
#include "platform/script_runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

namespace jr::platform {

namespace {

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
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(out);
}

bool to_colour(const std::string& s, double& out) {
  if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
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
  rest = b == std::string::npos ? std::string() : rest.substr(b + 1);
  return w;
}

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::string hex6(uint32_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06X", v & 0xFFFFFFu);
  return buf;
}

std::string number_text(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// A scripted swipe: a stroke of 120 px in 150 ms through the stage's centre.
constexpr double kSwipeTravel = 120, kSwipeMs = 150;

}  // namespace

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
    ++line;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Leading blanks go; trailing ones stay for text-exact and are trimmed elsewhere.
    const size_t start = raw.find_first_not_of(" \t");
    if (start == std::string::npos || raw[start] == '#') continue;
    std::string rest = raw.substr(start);
    const std::string cmd = word(rest);
    ScriptStep s{};
    s.line = line;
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
    } else if (cmd == "tap-at") {
      s.op = ScriptStep::Op::TapAt;
      if (!to_number(word(rest), s.dx) || !to_number(word(rest), s.dy) || !trim(rest).empty())
        return bad("tap-at needs X and Y");
    } else if (cmd == "swipe") {
      s.op = ScriptStep::Op::Swipe;
      const std::string d = word(rest);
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
    } else if (cmd == "keyboard") {
      // keyboard tab|shift-tab|enter|space|backspace|left|right|up|down
      s.op = ScriptStep::Op::Keyboard;
      static const std::pair<const char*, NavKey> keys[] = {{"tab", NavKey::Tab},
                                                            {"shift-tab", NavKey::Tab},
                                                            {"enter", NavKey::Enter},
                                                            {"space", NavKey::Space},
                                                            {"backspace", NavKey::Backspace},
                                                            {"left", NavKey::Left},
                                                            {"right", NavKey::Right},
                                                            {"up", NavKey::Up},
                                                            {"down", NavKey::Down}};
      const std::string k = word(rest);
      bool known = false;
      for (const auto& [key_name, key] : keys) {
        if (k == key_name) {
          s.number = static_cast<double>(key);
          s.dx = k == "shift-tab" ? 1 : 0;
          known = true;
        }
      }
      if (!known) return bad("keyboard needs tab, shift-tab, enter, space, backspace or an arrow");
    } else if (cmd == "type") {
      s.op = ScriptStep::Op::Type;
      if (!need_name()) return bad("type needs a control name");
      s.text = unescape(trim(rest));
    } else if (cmd == "key") {
      s.op = ScriptStep::Op::Key;
      if (!need_name() || !to_number(word(rest), s.number))
        return bad("key needs a control and a key code");
    } else if (cmd == "wait") {
      s.op = ScriptStep::Op::Wait;
      if (!to_number(word(rest), s.number) || s.number < 0) return bad("wait needs milliseconds");
    } else if (cmd == "wait-until" || cmd == "expect") {
      const bool until = cmd == "wait-until";
      s.op = until ? ScriptStep::Op::WaitUntil : ScriptStep::Op::Expect;
      if (!need_name()) return bad(cmd + " needs a control name");
      s.condition = word(rest);
      const std::string& k = s.condition;
      if (k != "visible" && k != "hidden" && k != "text" && k != "text-exact" && k != "at" &&
          k != "alpha" && k != "colour")
        return bad(cmd + " needs visible, hidden, text, text-exact, at, alpha or colour");
      if (until) {
        // The time-out is the last word; text-exact keeps every blank before the one ahead of it.
        const size_t end = rest.find_last_not_of(" \t");
        const size_t cut =
            end == std::string::npos ? std::string::npos : rest.find_last_of(" \t", end);
        const std::string ms = end == std::string::npos   ? std::string()
                               : cut == std::string::npos ? rest.substr(0, end + 1)
                                                          : rest.substr(cut + 1, end - cut);
        if (!to_number(ms, s.number)) return bad("wait-until ends with a time-out in milliseconds");
        rest = cut == std::string::npos ? std::string() : rest.substr(0, cut);
      }
      if (k == "text") {
        s.text = unescape(trim(rest));
      } else if (k == "text-exact") {
        s.text = unescape(rest);
      } else if (k == "at") {
        if (!to_number(word(rest), s.dx) || !to_number(word(rest), s.dy) || !trim(rest).empty())
          return bad(cmd + " at needs X and Y");
      } else if (k == "alpha") {
        if (!to_number(word(rest), s.number) || !trim(rest).empty())
          return bad(cmd + " alpha needs a number");
      } else if (k == "colour") {
        if (!to_colour(word(rest), s.number) || !trim(rest).empty())
          return bad(cmd + " colour needs RRGGBB");
      } else if (!trim(rest).empty()) {
        return bad("unexpected words after " + k);
      }
    } else if (cmd == "expect-link") {
      s.op = ScriptStep::Op::ExpectLink;
      s.name = trim(rest);
      if (s.name.empty()) return bad("expect-link needs a link");
    } else if (cmd == "expect-store") {
      // expect-store [STORE:]KEY VALUE: the store is main_stored_data unless named.
      s.op = ScriptStep::Op::ExpectStore;
      if (!need_name()) return bad("expect-store needs a key and a value");
      s.text = unescape(trim(rest));
    } else if (cmd == "mic" || cmd == "screenshot" || cmd == "dump") {
      s.op = cmd == "mic"          ? ScriptStep::Op::Mic
             : cmd == "screenshot" ? ScriptStep::Op::Screenshot
                                   : ScriptStep::Op::Dump;
      s.name = trim(rest);
      if (s.name.empty()) return bad(cmd + " needs a file");
    } else if (cmd == "invoke") {
      s.op = ScriptStep::Op::Invoke;
      s.name = trim(rest);
      s.has_argument = !s.name.empty();
    } else if (cmd == "drag") {
      // drag NAME DX DY [MS]: a finger down on the control, moved by (DX, DY) in ten steps over
      // MS (300 by default) and lifted; quick long strokes are swipes as well (unless a drag).
      s.op = ScriptStep::Op::Drag;
      s.number = 300;
      std::string ms;
      if (!need_name() || !to_number(word(rest), s.dx) || !to_number(word(rest), s.dy) ||
          (!(ms = word(rest)).empty() && !to_number(ms, s.number)))
        return bad("drag needs a control, DX and DY (and optionally milliseconds)");
    } else if (cmd == "deactivate") {
      s.op = ScriptStep::Op::Deactivate;
    } else if (cmd == "quit") {
      s.op = ScriptStep::Op::Quit;
    } else if (cmd == "ad-fail-next") {
      s.op = ScriptStep::Op::AdFailNext;
      const std::string code = word(rest);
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

uint32_t shown_colour(const Control& c) {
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
  const std::string& k = s.condition;
  if (k == "hidden") return c == nullptr || !c->visible;
  if (c == nullptr) return false;
  if (k == "visible") return c->visible;
  if (k == "text") return trim(c->text) == s.text;
  if (k == "text-exact") return c->text == s.text;
  if (k == "at") return std::fabs(c->x - s.dx) < 0.5 && std::fabs(c->y - s.dy) < 0.5;
  if (k == "alpha") return std::fabs(c->alpha - s.number) < 0.005;
  if (k == "colour") return shown_colour(*c) == static_cast<uint32_t>(s.number);
  return false;
}

std::string describe_control(const Control* c, const std::string& name) {
  if (c == nullptr) return "no control named " + name;
  return name + " is " + (c->visible ? "visible" : "hidden") + " at " + number_text(c->x) + " " +
         number_text(c->y) + ", alpha " + number_text(c->alpha) + ", colour " +
         hex6(shown_colour(*c)) + ", with text \"" + c->text + "\"";
}

std::string dump_stage_json(const Stage& stage, const TextBoundsOf& bounds) {
  using nlohmann::ordered_json;
  ordered_json doc;
  doc["stage"] = {{"width", stage.width()}, {"height", stage.height()}};
  ordered_json controls = ordered_json::array();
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
    if (bounds && !c.text.empty()) {
      if (auto b = bounds(c)) controls.back()["text_bounds"] = {b->x, b->y, b->width, b->height};
    }
  }
  doc["controls"] = std::move(controls);
  // Texts are the app's own UTF-8 or bytes typed by a user: invalid bytes become U+FFFD.
  return doc.dump(1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

void ScriptRunner::fail(const ScriptStep& s, const std::string& why) {
  ++failures_;
  std::fprintf(stderr, "script line %d: %s\n", s.line, why.c_str());
}

std::string ScriptRunner::resolve(const std::string& path) const {
  if (std::filesystem::exists(path) || dir_.empty()) return path;
  return dir_ + "/" + path;
}

double ScriptRunner::next_due_ms(double now_ms) const {
  if (next_ >= steps_.size()) return -1;
  const ScriptStep& s = steps_[next_];
  if (s.op == ScriptStep::Op::Wait || s.op == ScriptStep::Op::WaitUntil)
    return waiting_ ? wait_until_ms_ : now_ms + s.number;
  return now_ms;
}

bool ScriptRunner::run(double now_ms, ScriptHost& host) {
  while (next_ < steps_.size()) {
    const ScriptStep& s = steps_[next_];
    Stage& stage = host.stage();
    PointerRules& pointer = host.pointer();
    const Control* c = s.name.empty() ? nullptr : stage.find(s.name);
    auto describe = [&]() { return describe_control(c, s.name); };
    auto condition = [&]() {
      std::string out = s.name + " " + s.condition;
      if (s.condition == "text" || s.condition == "text-exact") out += " \"" + s.text + "\"";
      if (s.condition == "at") out += " " + number_text(s.dx) + " " + number_text(s.dy);
      if (s.condition == "alpha") out += " " + number_text(s.number);
      if (s.condition == "colour") out += " " + hex6(static_cast<uint32_t>(s.number));
      return out;
    };
    if (s.op == ScriptStep::Op::Wait || s.op == ScriptStep::Op::WaitUntil) {
      if (!waiting_) {
        waiting_ = true;
        wait_until_ms_ = now_ms + s.number;
      }
      if (s.op == ScriptStep::Op::WaitUntil && control_meets(c, s)) {
        waiting_ = false;
        ++next_;
        continue;
      }
      if (now_ms < wait_until_ms_) return true;  // come back next turn
      waiting_ = false;
      if (s.op == ScriptStep::Op::WaitUntil)
        fail(s, "waited " + std::to_string(static_cast<long>(s.number)) + " ms for " + condition() +
                    "; " + describe());
      ++next_;
      continue;
    }
    ++next_;
    // A finger on a named control, where a person would put it.
    auto point_of = [&](const std::string& verb) -> std::optional<StagePoint> {
      std::string why;
      auto p = touch_point(stage, s.name, &why);
      if (!p) fail(s, "cannot " + verb + " " + s.name + ": " + why);
      return p;
    };
    switch (s.op) {
      case ScriptStep::Op::Tap:
        if (auto p = point_of("tap")) {
          pointer.pointer_down(p->x, p->y, now_ms);
          pointer.pointer_up(p->x, p->y, now_ms);
        }
        break;
      case ScriptStep::Op::TapAt:
        pointer.pointer_down(s.dx, s.dy, now_ms);
        pointer.pointer_up(s.dx, s.dy, now_ms);
        break;
      case ScriptStep::Op::Press:
        if (auto p = point_of("press")) pointer.pointer_down(p->x, p->y, now_ms);
        break;
      case ScriptStep::Op::Lift:
        // The finger moves onto the control and comes up there (a tap when it was not down).
        if (auto p = point_of("lift on")) {
          if (!pointer.pointer_is_down()) pointer.pointer_down(p->x, p->y, now_ms);
          pointer.pointer_move(p->x, p->y, now_ms);
          pointer.pointer_up(p->x, p->y, now_ms);
        } else {
          pointer.pointer_cancel();
        }
        break;
      case ScriptStep::Op::Swipe: {
        // A quick stroke through the stage's centre.
        static const double dirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        const auto d = static_cast<size_t>(s.number);
        const double cx = stage.width() / 2, cy = stage.height() / 2;
        const double dx = dirs[d][0] * kSwipeTravel, dy = dirs[d][1] * kSwipeTravel;
        play_stroke(pointer, straight_stroke(cx - dx / 2, cy - dy / 2, dx, dy, now_ms, kSwipeMs));
        break;
      }
      case ScriptStep::Op::Keyboard: {
        // The ring lives in the stage, so this is the same focus the platform's keys move.
        KeyboardFocus keys(stage, pointer);
        keys.on_key(static_cast<NavKey>(static_cast<int>(s.number)), s.dx != 0, now_ms);
        break;
      }
      case ScriptStep::Op::Focus:
        if (c == nullptr)
          fail(s, describe());
        else
          pointer.focus(s.name);
        break;
      case ScriptStep::Op::Type:
        if (c == nullptr) {
          fail(s, describe());
          break;
        }
        pointer.focus(s.name);
        pointer.text_typed(s.text);
        break;
      case ScriptStep::Op::Key:
        if (c == nullptr) {
          fail(s, describe());
          break;
        }
        pointer.focus(s.name);
        pointer.key(static_cast<int>(s.number));
        break;
      case ScriptStep::Op::Expect:
        if (!control_meets(c, s)) fail(s, "expected " + condition() + "; " + describe());
        break;
      case ScriptStep::Op::ExpectLink: {
        const auto links = host.opened_links();
        // A trailing "*" stands for any rest (a port or id the script cannot know).
        const bool prefix = s.name.back() == '*';
        const std::string want = prefix ? s.name.substr(0, s.name.size() - 1) : s.name;
        bool found = false;
        for (const auto& l : links) found = found || (prefix ? l.rfind(want, 0) == 0 : l == want);
        if (!found) {
          std::string all;
          for (const auto& l : links) all += (all.empty() ? "" : ", ") + l;
          fail(s, "the app opened no link " + s.name +
                      " (opened: " + (all.empty() ? std::string("none") : all) + ")");
        }
        break;
      }
      case ScriptStep::Op::ExpectStore: {
        const size_t colon = s.name.find(':');
        const std::string store =
            colon == std::string::npos ? std::string("main_stored_data") : s.name.substr(0, colon);
        const std::string key = colon == std::string::npos ? s.name : s.name.substr(colon + 1);
        const auto v = host.persisted(store, key);
        if (!v || *v != s.text)
          fail(s, "expected " + store + " " + key + " persisted as \"" + s.text + "\"; it is " +
                      (v ? "\"" + *v + "\"" : std::string("absent")));
        break;
      }
      case ScriptStep::Op::Dump:
        if (!host.write_file(s.name, dump_stage_json(stage, [&host](const Control& ctl) {
                               return host.text_bounds(ctl);
                             })))
          fail(s, "cannot write " + s.name);
        else
          std::printf("dump %s\n", s.name.c_str());
        break;
      case ScriptStep::Op::Mic: {
        std::string err;
        if (!host.feed_mic(resolve(s.name), &err))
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
        next_ = steps_.size();
        return false;
      case ScriptStep::Op::AdFailNext:
        host.ad_fail_next(static_cast<int>(s.number));
        break;
      case ScriptStep::Op::Drag:
        if (auto p = point_of("drag"))
          play_stroke(pointer, straight_stroke(p->x, p->y, s.dx, s.dy, now_ms, s.number));
        break;
      case ScriptStep::Op::Wait:
      case ScriptStep::Op::WaitUntil:
        break;
    }
    return next_ < steps_.size();
  }
  return false;
}

}  // namespace jr::platform

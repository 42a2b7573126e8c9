// The screen readers' mirror on the page: the DOM side of accessibility_mirror.h.
#include "platform/web/a11y_mirror.h"

#include <emscripten.h>

#include <limits>

#include "platform/web/frame_loop.h"

namespace jr::platform::web {
namespace {

// The exported page callbacks receive only a name, so they reach the C++ object through this
// pointer; it is null while no mirror is registered, and they then skip the call.
A11yMirror* g_mirror = nullptr;

// Clearing the list destroys a focused button, so whether focus was inside is noted beforehand.
// Focus then goes to the ringed control only if it was in the list or on the body, never taken
// from another element.
EM_JS(void, jr_a11y_show, (const char* json, const char* ring), {
  var m = JSON.parse(UTF8ToString(json));
  var root = document.getElementById("a11y");
  if (!root) {
    root = document.createElement("div");
    root.id = "a11y";
    // Off screen but not hidden: readers and the accessibility tree still see it.
    root.style.cssText =
        "position:absolute;left:-10000px;top:0;width:1px;height:1px;overflow:hidden";
    var list = document.createElement("div");
    list.id = "a11y-controls";
    list.setAttribute("role", "group");
    var live = document.createElement("div");
    live.id = "a11y-live";
    live.setAttribute("role", "status");
    live.setAttribute("aria-live", "polite");
    root.appendChild(list);
    root.appendChild(live);
    document.body.appendChild(root);
  }
  var list = document.getElementById("a11y-controls");
  var keep = document.activeElement && list.contains(document.activeElement);
  list.textContent = "";
  m.controls.forEach(function(c) {
    var el = document.createElement("button");
    el.type = "button";
    el.setAttribute("aria-label", c.label);
    if (c.text_field) el.setAttribute("aria-describedby", "a11y-live");
    el.dataset.name = c.name;
    el.textContent = c.label;
    el.addEventListener(
        "click", function() {
          // The name is copied to the heap for this call alone and freed right after it.
          var p = allocateUTF8(c.name);
          _jr_a11y_press(p, performance.now());
          _free(p);
        });
    el.addEventListener(
        "focus", function() {
          var p = allocateUTF8(c.name);
          _jr_a11y_focus(p);
          _free(p);
        });
    list.appendChild(el);
  });
  var live = document.getElementById("a11y-live");
  if (live.textContent != m.announce) live.textContent = m.announce;
  var name = UTF8ToString(ring);
  if (name && (keep || document.activeElement == document.body)) {
    // Escaping keeps a name with quotes or backslashes inside the selector's string.
    var target = list.querySelector('button[data-name="' + CSS.escape(name) + '"]');
    if (target) target.focus({preventScroll : true});
  }
});

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void jr_a11y_press(const char* name, double t_ms) {
  wake_frame_loop();
  if (g_mirror) g_mirror->press(name, t_ms);
}
EMSCRIPTEN_KEEPALIVE void jr_a11y_focus(const char* name) {
  wake_frame_loop();
  if (g_mirror) g_mirror->focus(name);
}
}

A11yMirror::A11yMirror(Stage& stage, PointerRules& rules) : stage_(stage), rules_(rules) {
  g_mirror = this;
}

A11yMirror::~A11yMirror() {
  // A newer mirror may have registered since; destroying the older one must not unregister it.
  if (g_mirror == this) g_mirror = nullptr;
}

void A11yMirror::update(double now_ms, uint64_t generation) {
  const bool changed =
      first_ || generation != looked_generation_ || stage_.focus_ring() != ring_shown_;
  if (!changed) {
    pending_ = false;
    return;
  }
  // Stage changes closer together than the pace are caught up by due_ms()'s turn.
  if (!first_ && now_ms - looked_ms_ < kPaceMs && stage_.focus_ring() == ring_shown_) {
    // The looked-at generation stays old, so the later call still sees the change. After a look at
    // 1000 ms, a change at 1050 waits until 1200; a moved ring does not wait.
    pending_ = true;
    return;
  }
  pending_ = false;
  looked_ms_ = now_ms;
  looked_generation_ = generation;
  Mirror now = mirror_of(stage_, rules_);
  // An equal mirror leaves the page's buttons, and a reader's place among them, untouched.
  if (!first_ && now == shown_ && stage_.focus_ring() == ring_shown_) return;
  first_ = false;
  shown_ = std::move(now);
  ring_shown_ = stage_.focus_ring();
  jr_a11y_show(mirror_json(shown_).c_str(), ring_shown_.c_str());
}

double A11yMirror::due_ms() const {
  return pending_ ? looked_ms_ + kPaceMs : std::numeric_limits<double>::infinity();
}

void A11yMirror::press(const std::string& name, double t_ms) {
  // The press is given no name, so the ring must be moved first to select the control.
  stage_.set_focus_ring(name);
  KeyboardFocus(stage_, rules_).press(t_ms);
}

void A11yMirror::focus(const std::string& name) {
  stage_.set_focus_ring(name);
  // Recording the ring as shown keeps update() from taking this move for a change and rebuilding
  // the button just focused.
  ring_shown_ = name;  // the page's focus is already there
}

}  // namespace jr::platform::web

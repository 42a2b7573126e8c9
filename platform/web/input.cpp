// DOM events into the pointer rules (see input.h). One pointer at a time, as on the desktop:
// the rules ignore a second finger. The hidden field #keys carries the on-screen keyboard; it
// is focused while an input control has the focus and never keeps what is typed.
#include "platform/web/input.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/web/frame_loop.h"

namespace jr::platform::web {
namespace {

// The input object that the page's events go to. The exported functions below drop an event when
// it is null.
WebInput* g_input = nullptr;
constexpr double kMinTouchCssPx = 44;

EM_JS(void, jr_input_attach, (), {
  var canvas = document.getElementById("stage");
  var keys = document.getElementById("keys");
  var active = null;  // the pointer id of the stroke under way
  function pos(e) {
    var r = canvas.getBoundingClientRect();
    var dpr = window.devicePixelRatio || 1;
    // From CSS pixels in the window to device pixels in the canvas: with the canvas at left 10 and
    // a ratio of 2, clientX 60 gives 100. Viewport then turns these into stage units.
    return [ (e.clientX - r.left) * dpr, (e.clientY - r.top) * dpr ];
  }
  function send(kind, e) {
    var p = pos(e);
    _jr_web_pointer(kind, p[0], p[1], e.timeStamp || performance.now());
  }
  canvas.addEventListener(
      "pointerdown", function(e) {
        // Until the first pointer is lifted or cancelled, others are dropped here, and their moves
        // and releases fail the id check below.
        if (active != null) return;
        active = e.pointerId;
        try {
          // Capture keeps the moves and the release coming when the finger slides off the canvas.
          // The call throws if the browser no longer knows the pointer; the stroke then goes on
          // without capture.
          canvas.setPointerCapture(e.pointerId);
        } catch (err) {
        }
        send(0, e);
        e.preventDefault();
      });
  canvas.addEventListener(
      "pointermove", function(e) {
        if (e.pointerId == active) send(1, e);
      });
  canvas.addEventListener(
      "pointerup", function(e) {
        if (e.pointerId != active) return;
        active = null;
        // This runs the pointer rules synchronously, and their focus hook may set jrWantKeys, so
        // the flag is read only after it.
        send(2, e);
        // The keyboard may only open inside the gesture that focused the field.
        if (Module.jrWantKeys) keys.focus({preventScroll : true});
      });
  canvas.addEventListener(
      "pointercancel", function(e) {
        if (e.pointerId != active) return;
        active = null;
        send(3, e);
      });
  keys.addEventListener(
      "beforeinput", function(e) {
        // The field stays empty because each edit is stopped here; the app gets the text or the
        // key instead and holds the content itself.
        e.preventDefault();
        if (e.inputType == "insertText" || e.inputType == "insertReplacementText" ||
            e.inputType == "insertFromPaste") {
          var t = e.data || (e.dataTransfer && e.dataTransfer.getData("text/plain")) || "";
          if (t) {
            // The string is lent for the call: on_text() takes a std::string, so the text is
            // copied before it is freed.
            var p = allocateUTF8(t);
            _jr_web_text(p);
            _free(p);
          }
        } else if (e.inputType == "deleteContentBackward") {
          _jr_web_key(8);
        } else if (e.inputType == "insertLineBreak" || e.inputType == "insertParagraph") {
          _jr_web_key(13);
        }
      });
  window.addEventListener(
      "keydown", function(e) {
        var focused = document.activeElement == keys;
        // A button of the screen readers' mirror clicks itself on Enter and Space.
        var mirror = document.activeElement && document.activeElement.closest &&
                     document.activeElement.closest("#a11y");
        if (e.key == "Enter" && focused) {
          // Stopping the key's default action also keeps the browser from raising a line-break
          // beforeinput, which would send Enter a second time.
          e.preventDefault();
          _jr_web_key(13);
        } else if (e.keyCode == 9 || (!focused && e.keyCode >= 37 && e.keyCode <= 40) ||
                   (!focused && !mirror && (e.keyCode == 13 || e.keyCode == 32))) {
          // Tab (9) gets here in every case, the arrows (37 to 40) unless the field has the focus,
          // and Enter (13) and Space (32) only when neither the field nor the mirror has it. Other
          // keys keep their browser action, so typing in the field still raises beforeinput.
          e.preventDefault();
          _jr_web_navkey(e.keyCode, e.shiftKey ? 1 : 0, e.timeStamp || performance.now());
        }
      });
  document.addEventListener(
      "visibilitychange",
      function() { _jr_web_visibility(document.visibilityState == "visible" ? 1 : 0); });
});

// The wish is kept in jrWantKeys as well, because a browser may not open the keyboard for a
// focus() outside a gesture; the pointerup listener then tries again.
EM_JS(void, jr_input_keys, (int on), {
  var keys = document.getElementById("keys");
  Module.jrWantKeys = !!on;
  if (on)
    keys.focus({preventScroll : true});
  else
    keys.blur();
});

}  // namespace

extern "C" {
// Like its neighbours, it wakes the loop before passing the event on, so the change it makes gets
// a frame even when the page was at rest.
EMSCRIPTEN_KEEPALIVE void jr_web_pointer(int kind, double x, double y, double t_ms) {
  wake_frame_loop();
  if (g_input) g_input->on_pointer(kind, x, y, t_ms);
}
EMSCRIPTEN_KEEPALIVE void jr_web_text(const char* utf8) {
  wake_frame_loop();
  if (g_input) g_input->on_text(utf8);
}
EMSCRIPTEN_KEEPALIVE void jr_web_key(int code) {
  wake_frame_loop();
  if (g_input) g_input->on_key(code);
}
EMSCRIPTEN_KEEPALIVE void jr_web_navkey(int code, int shift, double t_ms) {
  wake_frame_loop();
  if (g_input) g_input->on_nav_key(code, shift != 0, t_ms);
}
EMSCRIPTEN_KEEPALIVE void jr_web_visibility(int visible) {
  wake_frame_loop();
  if (g_input) g_input->on_visibility(visible != 0);
}
}

WebInput::WebInput(Stage& stage, PointerRules& rules, InputHandler& app,
                   std::function<const Viewport&()> viewport, std::function<void()> on_gesture,
                   std::function<void()> on_shown)
    : rules_(rules),
      keys_(stage, rules),
      app_(&app),
      viewport_(std::move(viewport)),
      on_gesture_(std::move(on_gesture)),
      on_shown_(std::move(on_shown)) {
  // Set before the listeners are attached, so the first event already finds its target.
  g_input = this;
  // An empty name means that no input control has the focus, and the hidden field is blurred.
  rules_.set_focus_hook([](const std::string& focused) { jr_input_keys(focused.empty() ? 0 : 1); });
  jr_input_attach();
}

WebInput::~WebInput() {
  if (g_input == this) g_input = nullptr;
}

void WebInput::on_pointer(int kind, double x, double y, double t_ms) {
  // Asked for at each event, so the current scale and offset are used, not those from
  // construction.
  const Viewport& v = viewport_();
  double sx = v.to_stage_x(x), sy = v.to_stage_y(y);
  switch (kind) {
    case 0:
      // Runs inside the browser's own pointerdown event, before the rules see the press.
      if (on_gesture_) on_gesture_();
      // A finger's least touch area, 44 x 44 CSS px, in stage units at this scale.
      rules_.set_min_touch_size(kMinTouchCssPx * emscripten_get_device_pixel_ratio() / v.scale);
      // The touch size above is renewed at each press since the ratio and the scale can change: 44
      // CSS px at a ratio of 3 and a scale of 2 make 66 stage units.
      rules_.pointer_down(sx, sy, t_ms);
      break;
    case 1:
      rules_.pointer_move(sx, sy, t_ms);
      break;
    case 2:
      rules_.pointer_up(sx, sy, t_ms);
      break;
    // Kind 3, the browser's pointercancel, ends the stroke without a release.
    default:
      rules_.pointer_cancel();
      break;
  }
}

void WebInput::on_text(const std::string& utf8) {
  rules_.text_typed(utf8);
}

void WebInput::on_key(int code) {
  switch (code) {
    case 37:
      rules_.arrow(SwipeDirection::Left);
      break;
    case 38:
      rules_.arrow(SwipeDirection::Up);
      break;
    case 39:
      rules_.arrow(SwipeDirection::Right);
      break;
    case 40:
      rules_.arrow(SwipeDirection::Down);
      break;
    default:
      // Backspace (8) and Enter (13) from the hidden field end up here.
      rules_.key(code);
      break;
  }
}

// Takes the keydown codes for moving about the controls, apart from on_key(), which serves the
// hidden field. Codes not listed do nothing.
void WebInput::on_nav_key(int code, bool shift, double t_ms) {
  switch (code) {
    case 9:
      return keys_.on_key(NavKey::Tab, shift, t_ms);
    case 13:
      return keys_.on_key(NavKey::Enter, shift, t_ms);
    case 32:
      return keys_.on_key(NavKey::Space, shift, t_ms);
    case 8:
      return keys_.on_key(NavKey::Backspace, shift, t_ms);
    case 37:
      return keys_.on_key(NavKey::Left, shift, t_ms);
    case 38:
      return keys_.on_key(NavKey::Up, shift, t_ms);
    case 39:
      return keys_.on_key(NavKey::Right, shift, t_ms);
    case 40:
      return keys_.on_key(NavKey::Down, shift, t_ms);
    default:
      return;
  }
}

void WebInput::on_visibility(bool visible) {
  // hidden_ pairs the calls: a repeated "hidden" deactivates the app once, and "visible" without a
  // "hidden" before it does nothing.
  if (!visible && !hidden_) {
    hidden_ = true;
    // The release may never arrive once the page is hidden, so a stroke under way is cancelled
    // before the app is told.
    if (rules_.pointer_is_down()) rules_.pointer_cancel();
    app_->on_deactivate();
  } else if (visible && hidden_) {
    hidden_ = false;
    // The page's own hook comes first, so what it restores is in place when the app resumes.
    if (on_shown_) on_shown_();
    app_->on_invoke({});
  }
}

}  // namespace jr::platform::web

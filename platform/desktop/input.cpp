// SDL events into the shared pointer rules and keyboard focus: the left button as the finger,
// typed text, Tab / Enter / Space / arrows, minimise and restore; the hand cursor over controls.
#include "platform/desktop/input.h"

namespace jr::platform::desktop {

// The stage, the rules and the app must outlive this object, which copies none of them.
// KeyboardFocus gets the same stage and rules, so keys and mouse act on one state.
SdlInput::SdlInput(Stage& stage, PointerRules& rules, InputHandler& app)
    : stage_(stage), rules_(rules), keys_(stage, rules), app_(&app) {
  // An empty name means that no control has the focus. SDL sends SDL_TEXTINPUT only while text
  // input is started, so this hook decides whether text_typed() is reached at all.
  rules_.set_focus_hook([](const std::string& focused) {
    if (focused.empty())
      SDL_StopTextInput();
    else
      SDL_StartTextInput();
  });
}

bool SdlInput::handle(const SDL_Event& e, const Mapper& map) {
  // The time is taken when the event is handled, not when SDL queued it.
  const auto now = static_cast<double>(SDL_GetTicks64());
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT)
        rules_.pointer_down(map.stage_x(e.button.x), map.stage_y(e.button.y), now);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        rules_.pointer_up(map.stage_x(e.button.x), map.stage_y(e.button.y), now);
      break;
    case SDL_MOUSEMOTION: {
      const double x = map.stage_x(e.motion.x), y = map.stage_y(e.motion.y);
      rules_.pointer_move(x, y, now);
      // The pointer turns into a hand over controls that ask for it.
      static SDL_Cursor* hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
      static SDL_Cursor* arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
      // The hit test runs after pointer_move(), so the cursor matches the stage as the move left
      // it.
      const Control* over = stage_.hit_test(x, y);
      SDL_SetCursor(over && over->hand_pointer ? hand : arrow);
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && rules_.pointer_is_down()) {
        rules_.pointer_cancel();  // the button may come up outside the window, unseen
      } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised_) {
        // SDL also reports RESTORED when a maximised window returns to normal size. The flag lets
        // on_invoke() through only after a minimise that was passed on as on_deactivate().
        minimised_ = true;
        app_->on_deactivate();
      } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && minimised_) {
        minimised_ = false;
        app_->on_invoke({});
      }
      break;
    case SDL_TEXTINPUT:
      rules_.text_typed(e.text.text);
      break;
    // With text input on, one press of the space bar arrives twice: here as a key and above as
    // text.
    case SDL_KEYDOWN: {
      const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      switch (e.key.keysym.sym) {
        case SDLK_TAB:
          keys_.on_key(NavKey::Tab, shift, now);
          break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          keys_.on_key(NavKey::Enter, shift, now);
          break;
        case SDLK_SPACE:
          keys_.on_key(NavKey::Space, shift, now);
          break;
        case SDLK_BACKSPACE:
          keys_.on_key(NavKey::Backspace, shift, now);
          break;
        case SDLK_LEFT:
          keys_.on_key(NavKey::Left, shift, now);
          break;
        case SDLK_RIGHT:
          keys_.on_key(NavKey::Right, shift, now);
          break;
        case SDLK_UP:
          keys_.on_key(NavKey::Up, shift, now);
          break;
        case SDLK_DOWN:
          keys_.on_key(NavKey::Down, shift, now);
          break;
        default:
          break;
      }
      break;
    }
    // Other events are ignored and still return true; only SDL_QUIT ends the loop.
    default:
      break;
  }
  return true;
}

}  // namespace jr::platform::desktop

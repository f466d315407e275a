/*
 * Turns SDL events into the engine's own input events and pushes them to the input system. Each
 * call to handle takes one event and returns true if it was used or deliberately swallowed, false
 * if it means nothing here. Small lookup functions map SDL's keys and buttons to the engine's. One
 * gamepad is open at a time: pad_ holds its handle and padId_ the id its events carry, and both
 * change together as pads come and go. Cursor lock goes the other way, from the input system to
 * SDL, and is brought up to date at the start of each call.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

namespace ah {

namespace {

using Type = InputEvent::Type;

// Letters, digits 1 to 9, keypad digits and function keys are consecutive in both enums, so an
// offset is enough: SDL_SCANCODE_C is two past A and gives Key::A + 2, which is Key::C. Reordering
// those runs in Key would break this without a compile error.
Key keyFromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
  // SDL orders the digit row 1..9, 0.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
  // The keypad has the same order as the digit row in SDL, with 0 after 9, so its zero is also
  // left to the switch.
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
    return static_cast<Key>(static_cast<int>(Key::Keypad1) + (s - SDL_SCANCODE_KP_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_KP_0: return Key::Keypad0;
    case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_GRAVE: return Key::Backquote;
    // None tells handle that the key has no counterpart, and the event is reported as unused.
    default: return Key::None;
  }
}

// SDL numbers buttons left 1, middle 2, right 3; ours are left 0, right 1, middle 2.
int mouseButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    // Extra buttons, such as the side ones, have no number here; handle checks for the negative
    // value before pushing.
    default: return -1;
  }
}

// Sets out only when it returns true, so a caller must not read it after false.
bool padButton(uint8_t sdlButton, GamepadButton& out) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = GamepadButton::LeftStick; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = GamepadButton::RightStick; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DpadRight; return true;
    default: return false;
  }
}

}  // namespace

SdlInput::~SdlInput() {
  // The handle is owned by this object from openPad until the pad is removed or the object goes
  // away.
  if (pad_) SDL_GameControllerClose(pad_);
}

// Takes a device index, which is only a place in SDL's current list and can shift as devices come
// and go. The instance id read from the opened pad stays the same while it is connected, so that
// is what later events are matched against. If opening fails, pad_ stays null and no connected
// event is sent.
void SdlInput::openPad(int deviceIndex) {
  pad_ = SDL_GameControllerOpen(deviceIndex);
  if (!pad_) {
    Log::warningf("gamepad {} could not be opened: {}", deviceIndex, SDL_GetError());
    return;
  }
  padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
  // SDL returns null for a pad without a name.
  Log::infof("gamepad: {}", SDL_GameControllerName(pad_) ? SDL_GameControllerName(pad_) : "unnamed");
  InputEvent c;
  c.type = InputEvent::Type::GamepadConnected;
  input_.push(c);
}

bool SdlInput::handle(const SDL_Event& e) {
  // locked_ remembers the last state given to SDL, so the mode is switched only when the input
  // system's wish has changed.
  if (input_.cursorLocked() != locked_) {
    locked_ = input_.cursorLocked();
    SDL_SetRelativeMouseMode(locked_ ? SDL_TRUE : SDL_FALSE);
  }
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A held key makes SDL repeat its key-down; the repeats are swallowed so that one press
      // gives one keyDown.
      if (e.key.repeat) return true;
      const Key k = keyFromScancode(e.key.keysym.scancode);
      if (k == Key::None) return false;
      input_.push(e.type == SDL_KEYDOWN ? InputEvent::keyDown(k) : InputEvent::keyUp(k));
      return true;
    }
    case SDL_MOUSEMOTION:
      // SDL also reports fingers as a mouse; they arrive as touches already.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      // The movement is taken from SDL rather than worked out from positions, because in relative
      // mode it goes on even where the cursor itself could travel no further.
      input_.push(InputEvent::mouseMove(
          Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
          Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel))));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      const int b = mouseButton(e.button.button);
      if (b < 0) return false;
      // The press happens where the button went down, even if no motion event came first.
      const Vec2 at(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      // The move has to be pushed before the button so the press lands at the new place. Its delta
      // is zero, so correcting the position does not count as mouse travel.
      if (at != input_.mousePosition()) input_.push(InputEvent::mouseMove(at, Vec2(0.0f)));
      input_.push(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::mouseDown(b)
                                                : InputEvent::mouseUp(b));
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      // With flipped scrolling SDL reports the values reversed; multiplying by -1 undoes it, so a
      // y of -1 becomes 1.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input_.push(InputEvent::mouseWheel(
          Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip));
      return true;
    }
    // Scaling by the screen size turns (0.5, 0.25) on a 1280 by 720 screen into the pixel (640,
    // 180). The finger id goes along with each phase so that several touches can be told apart.
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives fingers in [0, 1] of the window.
      const Vec2 at = Vec2(e.tfinger.x, e.tfinger.y) * input_.screenSize();
      const Type phase = e.type == SDL_FINGERDOWN ? Type::TouchBegan
                         : e.type == SDL_FINGERUP ? Type::TouchEnded
                                                  : Type::TouchMoved;
      input_.push(InputEvent::touch(phase, static_cast<int64_t>(e.tfinger.fingerId), at));
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // Here which is a device index, while in the removal event below it is an instance id. A
      // second pad is ignored while one is open.
      if (!pad_) openPad(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (e.cdevice.which == padId_) {
        if (pad_) SDL_GameControllerClose(pad_);
        // Both are cleared before the search below, whose loop runs only while pad_ is null and
        // stops once openPad succeeds.
        pad_ = nullptr;
        padId_ = -1;
        InputEvent c;
        c.type = Type::GamepadDisconnected;
        // Pushed before the search so that the disconnect comes ahead of the connected event
        // openPad sends for a replacement.
        input_.push(c);
        // Another pad still plugged in sends no new arrival: it takes over now.
        for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i) {
          // Joysticks SDL has no controller mapping for are passed over, as is the departing pad
          // should it still be listed.
          if (SDL_IsGameController(i) && SDL_JoystickGetDeviceInstanceID(i) != e.cdevice.which) openPad(i);
        }
      }
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      // Events from other pads are swallowed while one is open; with padId_ at -1 nothing is
      // filtered.
      if (padId_ >= 0 && e.caxis.which != padId_) return true;
      float v = static_cast<float>(e.caxis.value) / 32767.0f;
      GamepadAxis a;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: a = GamepadAxis::LeftX; break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          a = GamepadAxis::LeftY;
          // SDL's stick axes grow downwards, so both Y axes are negated to make up positive.
          // Triggers run from 0 to 1 and keep their sign.
          v = -v;
          break;
        case SDL_CONTROLLER_AXIS_RIGHTX: a = GamepadAxis::RightX; break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
          a = GamepadAxis::RightY;
          v = -v;
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: a = GamepadAxis::LeftTrigger; break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: a = GamepadAxis::RightTrigger; break;
        default: return false;
      }
      // The raw range is -32768 to 32767, so the lowest value divides to slightly below -1, or
      // slightly above 1 once negated, and is brought back to the limit.
      input_.push(InputEvent::gamepadAxis(a, std::clamp(v, -1.0f, 1.0f)));
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (padId_ >= 0 && e.cbutton.which != padId_) return true;
      GamepadButton b;
      if (!padButton(e.cbutton.button, b)) return false;
      input_.push(e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::gamepadDown(b)
                                                     : InputEvent::gamepadUp(b));
      return true;
    }
    case SDL_WINDOWEVENT:
      // This event comes for size changes made by the program as well as by the user. Finger
      // positions are scaled by the size set here.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        input_.setScreenSize(
            Vec2(static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)));
        return true;
      }
      // Keys let go while another window has focus never send their release here.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        input_.releaseAll();
        return true;
      }
      return false;
    default: return false;
  }
}

}  // namespace ah

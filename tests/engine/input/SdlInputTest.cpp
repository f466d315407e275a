#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using test::TestWorld;

SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event mouseDown(Uint8 button, Sint32 x, Sint32 y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

SDL_Event mouseMotion(Sint32 x, Sint32 y, Sint32 xrel, Sint32 yrel) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  return e;
}

SDL_Event windowEvent(Uint8 event, Sint32 data1 = 0, Sint32 data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

// x and y in 0..1 of the window, as SDL reports fingers.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event padAxis(SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}

SDL_Event padButton(Uint32 type, SDL_GameControllerButton button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

class SdlInputTest : public ::testing::Test {
 protected:
  TestWorld w;
  InputSystem& input = w->system<InputSystem>();
  SdlInput sdl{input};
};

TEST_F(SdlInputTest, KeysMapByPlaceAndRepeatsAreDropped) {
  const std::pair<SDL_Scancode, Key> keys[] = {
      {SDL_SCANCODE_A, Key::A},
      {SDL_SCANCODE_Z, Key::Z},
      {SDL_SCANCODE_1, Key::Digit1},
      {SDL_SCANCODE_9, Key::Digit9},
      {SDL_SCANCODE_0, Key::Digit0},
      {SDL_SCANCODE_KP_0, Key::Keypad0},
      {SDL_SCANCODE_KP_9, Key::Keypad9},
      {SDL_SCANCODE_F1, Key::F1},
      {SDL_SCANCODE_F12, Key::F12},
      {SDL_SCANCODE_LSHIFT, Key::LeftShift},
      {SDL_SCANCODE_RCTRL, Key::RightCtrl},
      {SDL_SCANCODE_RETURN, Key::Return},
      {SDL_SCANCODE_ESCAPE, Key::Escape},
      {SDL_SCANCODE_LEFT, Key::Left},
      {SDL_SCANCODE_SPACE, Key::Space},
  };
  for (const auto& [code, k] : keys) {
    EXPECT_TRUE(sdl.handle(key(SDL_KEYDOWN, code)));
    w.frame();
    EXPECT_TRUE(input.getKeyDown(k)) << keyName(k);
    // The system's own repeat is a held key, not a new press; the release comes through.
    sdl.handle(key(SDL_KEYDOWN, code, true));
    sdl.handle(key(SDL_KEYUP, code));
    w.frame();
    EXPECT_FALSE(input.getKeyDown(k)) << keyName(k);
    EXPECT_TRUE(input.getKeyUp(k)) << keyName(k);
  }
  EXPECT_FALSE(sdl.handle(key(SDL_KEYDOWN, SDL_SCANCODE_MUTE)));
}

TEST_F(SdlInputTest, MouseButtonsAreRenumberedAndFingersAreNotAMouse) {
  sdl.handle(mouseDown(SDL_BUTTON_RIGHT, 40, 50));
  sdl.handle(mouseDown(SDL_BUTTON_LEFT, 0, 0, SDL_TOUCH_MOUSEID));
  sdl.handle(mouseMotion(45, 50, 5, 0));
  w.frame();
  EXPECT_TRUE(input.getMouseButtonDown(1));
  EXPECT_FALSE(input.getMouseButton(0));
  EXPECT_EQ(input.mousePosition(), Vec2(45, 50));
  EXPECT_EQ(input.mouseDelta(), Vec2(5, 0));
  ASSERT_FALSE(input.pointerEvents().empty());
  EXPECT_EQ(input.pointerEvents()[0].position, Vec2(40, 50));
}

TEST_F(SdlInputTest, FingersArePlacedInWindowPixels) {
  sdl.handle(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 500));
  sdl.handle(finger(SDL_FINGERDOWN, 12, 0.25f, 0.5f));
  w.frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).id, 12);
  EXPECT_EQ(input.touch(0).position, Vec2(250, 250));
  sdl.handle(finger(SDL_FINGERUP, 12, 0.25f, 0.5f));
  w.frame();
  EXPECT_EQ(input.touch(0).phase, Touch::Phase::Ended);
}

TEST_F(SdlInputTest, PadSticksPointUpAndFocusLossReleasesKeys) {
  sdl.handle(padAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768));  // pushed forward
  sdl.handle(padAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767));
  sdl.handle(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
  sdl.handle(key(SDL_KEYDOWN, SDL_SCANCODE_W));
  w.frame();
  EXPECT_EQ(input.leftStick(), Vec2(0, 1));
  EXPECT_EQ(input.gamepadAxis(GamepadAxis::LeftTrigger), 1.0f);
  EXPECT_TRUE(input.getGamepadButtonDown(GamepadButton::LeftShoulder));
  sdl.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  w.frame();
  EXPECT_FALSE(input.getKey(Key::W));
  EXPECT_FALSE(input.getGamepadButton(GamepadButton::LeftShoulder));
}

}  // namespace
}  // namespace ah

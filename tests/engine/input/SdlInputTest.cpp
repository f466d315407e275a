/*
 * Feeds SDL events to SdlInput and reads the outcome from InputSystem. Nothing shows up in the
 * input state until a frame has run, so the tests hand over events, step the world and then look.
 * The first fixture builds its events by hand and needs no device. The second lets SDL produce
 * them from virtual gamepads, because connecting, opening and removing a pad involves SDL's own
 * device list.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using test::TestWorld;

// Sets the scancode, the key's place on the keyboard, and leaves the layout-dependent keycode at
// zero. A translation that went by keycode would fail these tests.
SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// The order of the members matters: input refers to a system inside w, and sdl holds on to input,
// so each needs the one before it to exist already.
class SdlInputTest : public ::testing::Test {
 protected:
  TestWorld w;
  InputSystem& input = w->system<InputSystem>();
  SdlInput sdl{input};
};

TEST_F(SdlInputTest, KeysMapByPlaceAndRepeatsAreDropped) {
  // Both ends of each run of keys are tried. Zero needs its own entry because SDL numbers it after
  // 9, on the main row and on the keypad alike, so an offset counted from 0 would be wrong.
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
  // A key with no counterpart in Key is reported as not handled.
  EXPECT_FALSE(sdl.handle(key(SDL_KEYDOWN, SDL_SCANCODE_MUTE)));
}

TEST_F(SdlInputTest, MouseButtonsAreRenumberedAndFingersAreNotAMouse) {
  // SDL counts left, middle and right as 1, 2 and 3, while the engine has the right button as 1,
  // so the number cannot be passed straight through.
  sdl.handle(
      {.button = {.type = SDL_MOUSEBUTTONDOWN, .button = SDL_BUTTON_RIGHT, .x = 40, .y = 50}});
  // SDL also reports a finger as a mouse press, marked with this id. Letting it through would
  // count one touch twice, and button 0 would be down.
  sdl.handle(
      {.button = {
           .type = SDL_MOUSEBUTTONDOWN, .which = SDL_TOUCH_MOUSEID, .button = SDL_BUTTON_LEFT}});
  sdl.handle({.motion = {.type = SDL_MOUSEMOTION, .x = 45, .y = 50, .xrel = 5}});
  w.frame();
  EXPECT_TRUE(input.getMouseButtonDown(1));
  EXPECT_FALSE(input.getMouseButton(0));
  EXPECT_EQ(input.mousePosition(), Vec2(45, 50));
  EXPECT_EQ(input.mouseDelta(), Vec2(5, 0));
  ASSERT_FALSE(input.pointerEvents().empty());
  // A pointer event keeps the place where it happened: the press stays at x 40 although the mouse
  // had moved on to 45 within the same frame.
  EXPECT_EQ(input.pointerEvents()[0].position, Vec2(40, 50));
}

TEST_F(SdlInputTest, FingersArePlacedInWindowPixels) {
  // SDL gives finger positions as fractions of the window, so the size has to be known first. With
  // 1000 by 500, the finger at 0.25 and 0.5 lands on 250 and 250.
  sdl.handle({.window = {.type = SDL_WINDOWEVENT,
                         .event = SDL_WINDOWEVENT_SIZE_CHANGED,
                         .data1 = 1000,
                         .data2 = 500}});
  SDL_Event f{.tfinger = {.type = SDL_FINGERDOWN, .fingerId = 12, .x = 0.25f, .y = 0.5f}};
  sdl.handle(f);
  w.frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).id, 12);
  EXPECT_EQ(input.touch(0).position, Vec2(250, 250));
  f.type = SDL_FINGERUP;
  sdl.handle(f);
  w.frame();
  // A lifted finger is still listed for the frame in which it ends, so game code can react to the
  // release.
  EXPECT_EQ(input.touch(0).phase, Touch::Phase::Ended);
}

TEST_F(SdlInputTest, PadSticksPointUpAndFocusLossReleasesKeys) {
  // SDL's vertical axis grows downward and the engine's upward, so the sign flips. The range is
  // lopsided, -32768 to 32767, yet full deflection has to give exactly 1 at either end, as the
  // stick and the trigger show.
  sdl.handle({.caxis = {.type = SDL_CONTROLLERAXISMOTION,
                        .axis = SDL_CONTROLLER_AXIS_LEFTY,
                        .value = -32768}});  // pushed forward
  sdl.handle({.caxis = {.type = SDL_CONTROLLERAXISMOTION,
                        .axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT,
                        .value = 32767}});
  sdl.handle({.cbutton = {.type = SDL_CONTROLLERBUTTONDOWN,
                          .button = SDL_CONTROLLER_BUTTON_LEFTSHOULDER}});
  sdl.handle(key(SDL_KEYDOWN, SDL_SCANCODE_W));
  w.frame();
  EXPECT_EQ(input.leftStick(), Vec2(0, 1));
  EXPECT_EQ(input.gamepadAxis(GamepadAxis::LeftTrigger), 1.0f);
  EXPECT_TRUE(input.getGamepadButtonDown(GamepadButton::LeftShoulder));
  // No release events are sent here. Keys let go while another window has the focus would
  // otherwise stay held, so losing it must release them, pad buttons included.
  sdl.handle({.window = {.type = SDL_WINDOWEVENT, .event = SDL_WINDOWEVENT_FOCUS_LOST}});
  w.frame();
  EXPECT_FALSE(input.getKey(Key::W));
  EXPECT_FALSE(input.getGamepadButton(GamepadButton::LeftShoulder));
}


// Pads plugged in and pulled out, as SDL reports them: virtual pads stand in for real ones.
class SdlPadPlugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override {
    // Pads go first, then the translator, and the subsystem last, so that SdlInput is destroyed
    // while SDL's controller functions still work. The loop detaches directly because pullOut
    // would erase from the list being walked.
    for (int id : attached_) SDL_JoystickDetachVirtual(indexOf(id));
    sdl_.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  // A new pad; its instance id.
  int plugIn() {
    // Six axes, fifteen buttons and no hats. The call returns a device index, which shifts when
    // other pads come and go, so the lasting instance id is what the tests keep.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    const int id = SDL_JoystickGetDeviceInstanceID(index);
    attached_.push_back(id);
    return id;
  }
  void pullOut(int id) {
    SDL_JoystickDetachVirtual(indexOf(id));
    std::erase(attached_, id);
  }
  // Presses a button on a pad and lets it go at once: only the open pad's press arrives.
  void press(int id, SDL_GameControllerButton b) {
    // Yields null when nobody has opened the pad, which is how a waiting pad looks. The test then
    // opens it itself, since a button can only be set through an open joystick.
    SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
    bool opened = false;
    if (!j) {
      j = SDL_JoystickOpen(indexOf(id));
      opened = true;
    }
    SDL_JoystickSetVirtualButton(j, b, 1);
    SDL_JoystickUpdate();
    // Runs the frame while the button is down. The release that follows stays in SDL's queue until
    // the next pump, so after press() returns the caller still sees the frame of the press.
    pump();
    SDL_JoystickSetVirtualButton(j, b, 0);
    SDL_JoystickUpdate();
    if (opened) SDL_JoystickClose(j);
  }
  // Hands every queued SDL event to the translator, then runs a frame.
  void pump() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) sdl_->handle(e);
    w.frame();
  }
  // Searched afresh on each use, as an index is only valid until the device list changes. Gives -1
  // for a pad that is no longer there.
  static int indexOf(int id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    }
    return -1;
  }

  TestWorld w;
  InputSystem& input = w->system<InputSystem>();
  // Held by pointer so that TearDown can destroy it before SDL shuts down; a plain member would
  // outlive that call.
  std::unique_ptr<SdlInput> sdl_ = std::make_unique<SdlInput>(input);
  std::vector<int> attached_;
};

TEST_F(SdlPadPlugTest, APadPluggedInIsReadAndOneStillInTakesOverWhenItGoes) {
  EXPECT_FALSE(input.gamepadConnected());
  const int first = plugIn();
  pump();
  EXPECT_TRUE(input.gamepadConnected());
  press(first, SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(input.getGamepadButtonDown(GamepadButton::A));
  EXPECT_EQ(input.lastDevice(), InputDevice::Gamepad);

  // A second pad waits while the first is read.
  const int second = plugIn();
  pump();
  press(second, SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(input.getGamepadButtonDown(GamepadButton::B));

  // The pad in use goes: prompts turn to the keyboard and the second pad is read.
  pullOut(first);
  pump();
  EXPECT_EQ(input.lastDevice(), InputDevice::Keyboard);
  // The loss is checked after one pump and the takeover only after another, which leaves the
  // second pad a frame to be connected.
  pump();
  EXPECT_TRUE(input.gamepadConnected());
  press(second, SDL_CONTROLLER_BUTTON_B);
  EXPECT_TRUE(input.getGamepadButtonDown(GamepadButton::B));

  pullOut(second);
  pump();
  EXPECT_FALSE(input.gamepadConnected());
  EXPECT_EQ(input.lastDevice(), InputDevice::Keyboard);
  // Plugged in again, it is read again.
  const int again = plugIn();
  pump();
  EXPECT_TRUE(input.gamepadConnected());
  press(again, SDL_CONTROLLER_BUTTON_X);
  EXPECT_TRUE(input.getGamepadButtonDown(GamepadButton::X));
}

}  // namespace
}  // namespace ah

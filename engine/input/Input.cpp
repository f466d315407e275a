/*
 * Static forwarding calls that let component code read input without holding a world. Each call
 * looks up the current world's InputSystem afresh and passes the question on, or answers with a
 * neutral value when there is no world. Nothing is cached here, so a change of current world shows
 * at the next call.
 */
#include "engine/input/Input.h"

namespace ah {

InputSystem* Input::system() {
  World* w = World::current();
  return w ? &w->system<InputSystem>() : nullptr;
}

bool Input::getKey(Key k) {
  auto* s = system();
  return s && s->getKey(k);
}
bool Input::getKeyDown(Key k) {
  auto* s = system();
  return s && s->getKeyDown(k);
}
bool Input::getKeyUp(Key k) {
  auto* s = system();
  return s && s->getKeyUp(k);
}
bool Input::anyKeyDown() {
  auto* s = system();
  return s && s->anyKeyDown();
}
Vec2 Input::mousePosition() {
  auto* s = system();
  return s ? s->mousePosition() : Vec2(0.0f);
}
Vec2 Input::mouseDelta() {
  auto* s = system();
  return s ? s->mouseDelta() : Vec2(0.0f);
}
Vec2 Input::mouseWheel() {
  auto* s = system();
  return s ? s->mouseWheel() : Vec2(0.0f);
}
bool Input::getMouseButton(int button) {
  auto* s = system();
  return s && s->getMouseButton(button);
}
bool Input::getMouseButtonDown(int button) {
  auto* s = system();
  return s && s->getMouseButtonDown(button);
}
bool Input::getMouseButtonUp(int button) {
  auto* s = system();
  return s && s->getMouseButtonUp(button);
}
int Input::touchCount() {
  auto* s = system();
  return s ? s->touchCount() : 0;
}
// The fallback is a default Touch, the same value InputSystem::touch gives for an index out of
// range.
Touch Input::touch(int i) {
  auto* s = system();
  return s ? s->touch(i) : Touch{};
}
float Input::gamepadAxis(GamepadAxis a) {
  auto* s = system();
  return s ? s->gamepadAxis(a) : 0.0f;
}
bool Input::getGamepadButton(GamepadButton b) {
  auto* s = system();
  return s && s->getGamepadButton(b);
}
bool Input::getGamepadButtonDown(GamepadButton b) {
  auto* s = system();
  return s && s->getGamepadButtonDown(b);
}
// The fallback equals the size InputSystem starts with, and it is not zero, so callers may divide
// by it.
Vec2 Input::screenSize() {
  auto* s = system();
  return s ? s->screenSize() : Vec2(1280.0f, 720.0f);
}

}  // namespace ah

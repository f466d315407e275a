/*
 * Rebuilds a snapshot of the player's input each update and hands the movement part to the walker.
 * Buttons, stick and look come from the active virtual buttons, while weapon choice is read
 * straight from the wheel and keys. Other components read the public fields, or ask by button
 * name, which bypasses the snapshot.
 */
#include "kits/fps/InputController.h"

#include "engine/input/Input.h"
#include "kits/fps/Walker.h"
#include "kits/touch/VirtualButtons.h"

namespace ah {

AH_REFLECT(InputController) {
  t.field(AH_FIELD(walker));
}

Walker* InputController::target() const {
  if (walker) return walker.get();
  return getComponent<Walker>();
}

void InputController::clear() {
  menuPress = pausePress = dropPress = bulletTimePress = false;
  zoomHold = zoomPress = useHold = usePress = fireHold = firePress = false;
  reloadPress = jumpPress = crouchPress = pronePress = sprintHold = false;
  nextWeaponPress = prevWeaponPress = false;
  selectSlotPress = -1;
  moveX = moveY = 0.0f;
  look = Vec2(0.0f);
}

void InputController::onDisable() {
  clear();
  // The walker keeps its last inputs until told otherwise, so without this it would walk on after
  // the controller is disabled.
  if (Walker* w = target()) {
    w->inputX = w->inputY = 0.0f;
    w->sprintHeld = false;
  }
}

bool InputController::pressed(std::string_view button) const {
  // The button source knows nothing of this component's state, so the check is what makes a
  // disabled controller read as released.
  if (!isActiveAndEnabled()) return false;
  const VirtualButtons* vb = VirtualButtons::active(world());
  return vb && vb->getButtonDown(button);
}

bool InputController::held(std::string_view button) const {
  if (!isActiveAndEnabled()) return false;
  const VirtualButtons* vb = VirtualButtons::active(world());
  return vb && vb->getButton(button);
}

void InputController::update() {
  // Starting from released keeps last frame's presses from lingering when no virtual buttons are
  // active.
  clear();
  if (const VirtualButtons* vb = VirtualButtons::active(world())) {
    menuPress = vb->getButtonDown("Main Menu");
    pausePress = vb->getButtonDown("Pause");
    dropPress = vb->getButtonDown("Drop Weapon");
    bulletTimePress = vb->getButtonDown("Bullet Time");
    zoomHold = vb->getButton("Zoom");
    zoomPress = vb->getButtonDown("Zoom");
    useHold = vb->getButton("Use");
    usePress = vb->getButtonDown("Use");
    fireHold = vb->getButton("Fire");
    firePress = vb->getButtonDown("Fire");
    reloadPress = vb->getButtonDown("Reload");
    jumpPress = vb->getButtonDown("Jump");
    crouchPress = vb->getButtonDown("Crouch");
    pronePress = vb->getButtonDown("Prone");
    sprintHold = vb->getButton("Sprint");
    const Vec2 m = vb->moveStick();
    moveX = m.x;
    moveY = m.y;
    look = vb->lookDelta();
  }
  // Weapon choice on the desktop: the wheel and the number keys.
  const float wheel = Input::mouseWheel().y;
  nextWeaponPress = wheel < 0.0f || Input::getKeyDown(Key::RightBracket);
  prevWeaponPress = wheel > 0.0f || Input::getKeyDown(Key::LeftBracket);
  // A digit picks the weapon of that number in the inventory.
  for (int i = 0; i < 10; ++i) {
    // Relies on the ten digit key codes being consecutive. If several go down in one frame, the
    // highest wins.
    if (Input::getKeyDown(static_cast<Key>(static_cast<int>(Key::Digit0) + i))) selectSlotPress = i;
  }

  if (Walker* w = target()) {
    w->inputX = moveX;
    w->inputY = moveY;
    w->sprintHeld = sprintHold;
    // Jump, crouch and prone act on the press alone, so holding the button does not repeat them.
    if (jumpPress) w->Jump();
    if (crouchPress) w->ToggleCrouch();
    if (pronePress) w->ToggleProne();
  }
}

}  // namespace ah

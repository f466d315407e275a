/*
 * Decides each frame whether the player is zoomed, then eases the aim amount and the camera's
 * field of view towards that state and passes the aim to the weapon pivot and scope overlay. The
 * decision comes from PlayerHooks when they claim it, otherwise from the input through
 * nextZoomed(). The hold time and the last field of view written carry over between frames.
 */
#include "kits/fps/AimingController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/InputController.h"
#include "kits/fps/PlayerHooks.h"
#include "kits/fps/Walker.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponInventory.h"
#include "kits/fps/WeaponPivot.h"

namespace ah {

AH_REFLECT(AimingController) {
  t.field(AH_FIELD(input));
  t.field(AH_FIELD(inventory));
  t.field(AH_FIELD(camera));
  t.field(AH_FIELD(zoomMode));
  t.field(AH_FIELD(zoomed));
  t.field(AH_FIELD(reloading));
  t.field(AH_FIELD(normalFov));
  t.field(AH_FIELD(fovSharpness));
}

float AimingController::zoomDelay() const {
  switch (zoomMode) {
    case ZoomMode::Hold: return 0.0f;
    case ZoomMode::Toggle: return 999.0f;
    // The same 0.4 is the hold limit in nextZoomed(), so the two must change together.
    case ZoomMode::Both: return 0.4f;
  }
  return 0.0f;
}

bool AimingController::nextZoomed(ZoomMode mode, bool zoomedNow, bool press, bool held, float heldFor,
                                  bool released) {
  switch (mode) {
    case ZoomMode::Hold: return held;
    case ZoomMode::Toggle: return press ? !zoomedNow : zoomedNow;
    // A press flips the zoom at once and the release decides whether it stays: zooming in and
    // letting go after 0.3 seconds keeps it, after 0.6 seconds ends it.
    case ZoomMode::Both:
      if (press) return !zoomedNow;
      // A press held past the delay was a hold: its release ends the zoom.
      if (released && heldFor > 0.4f) return false;
      return zoomedNow;
  }
  return zoomedNow;
}

InputController* AimingController::source() const {
  if (input) return input.get();
  return getComponent<InputController>();
}

void AimingController::update() {
  WeaponInventory* inv = inventory ? inventory.get() : WeaponInventory::ofPlayer();
  Weapon* w = inv ? inv->currentWeaponBehavior() : nullptr;
  reloading = w && w->reloadingNow;

  const Walker* walker = getComponent<Walker>();
  const bool blocked = !w || !w->canZoom || reloading || (inv && inv->switching) ||
                       (walker && (walker->proneMoving || walker->hideWeapon));
  if (const auto* hooks = getComponent<PlayerHooks>(); hooks && hooks->decidesZoom()) {
    // The hooks' answer is taken as it is; `blocked` applies only to zoom from the input.
    zoomed = hooks->zoomedState();
  } else if (InputController* in = source()) {
    const bool wasHeld = heldFor_ > 0.0f;
    const bool released = wasHeld && !in->zoomHold;
    // Copied before the reset below, so the frame of the release still knows how long the press
    // lasted.
    const float heldFor = heldFor_;
    // The tiny extra keeps the time above 0 even when the frame time is 0, since a positive value
    // is what marks the button as held.
    heldFor_ = in->zoomHold ? heldFor_ + Time::deltaTime() + 1e-6f : 0.0f;
    // Being blocked clears the zoom. Afterwards Hold resumes while the button is still down, but
    // Toggle and Both wait for a new press.
    zoomed = !blocked && nextZoomed(zoomMode, zoomed, in->zoomPress, in->zoomHold, heldFor, released);
  }

  const float dt = Time::deltaTime();
  const float k = 1.0f - std::exp(-fovSharpness * dt);
  aimAmount += ((zoomed ? 1.0f : 0.0f) - aimAmount) * k;
  // Easing only approaches 0, so the last trace is cut off.
  if (!zoomed && aimAmount < 0.001f) aimAmount = 0.0f;

  Camera* cam = camera ? camera.get() : Camera::main();
  if (cam) {
    // A field of view that differs from the last one written here was set elsewhere and becomes
    // the new normal to return to.
    if (written_ < 0.0f || std::abs(cam->fieldOfView - written_) > 1e-3f) normalFov = cam->fieldOfView;
    const float fov = zoomed && w && !w->zoomIsBlock ? w->zoomFov : normalFov;
    // Covers the share k of the gap each frame: from 60 to 30 with k at 0.5 goes to 45, then 37.5.
    cam->fieldOfView += (fov - cam->fieldOfView) * k;
    written_ = cam->fieldOfView;
  }
  if (inv) {
    if (auto* pivot = inv->gameObject().getComponentInChildren<WeaponPivot>()) pivot->setAim(aimAmount);
  }
  // Through the scope the overlay replaces the view model.
  if (w && w->scopeOverlay) {
    // The overlay waits until the aim is nearly complete, but goes as soon as the zoom ends.
    const bool scoped = zoomed && aimAmount > 0.9f;
    if (w->scopeOverlay->activeSelf() != scoped) w->scopeOverlay->setActive(scoped);
    for (Transform* c : w->transform().children()) {
      // Set every frame for a weapon with an overlay, so its other direct children cannot be kept
      // hidden from elsewhere while unscoped.
      if (&c->gameObject() != w->scopeOverlay.get()) c->gameObject().setActive(!scoped);
    }
  }
}

}  // namespace ah

/*
 * Turns look input into a yaw and a clamped pitch and writes them to the view and the player's
 * body. The angles held here are the source of truth: apply overwrites both rotations on each
 * update, so code that wants to turn the player must use setLook or addLook. Input may be smoothed
 * on the way in, and the cursor lock follows the time scale.
 */
#include "kits/fps/MouseLook.h"

#include <algorithm>
#include <cmath>

#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/InputController.h"

namespace ah {

AH_REFLECT(MouseLook) {
  t.field(AH_FIELD(input));
  t.field(AH_FIELD(playerBody));
  t.field(AH_FIELD(sensitivity));
  t.field(AH_FIELD(smoothedSensitivity));
  t.field(AH_FIELD(degreesPerUnit));
  t.field(AH_FIELD(minPitch));
  t.field(AH_FIELD(maxPitch));
  t.field(AH_FIELD(smoothing));
  t.field(AH_FIELD(invertY));
  t.field(AH_FIELD(lockCursor));
  t.field(AH_FIELD(deadZoneAiming));
  t.field(AH_FIELD(yaw));
  t.field(AH_FIELD(pitch));
}

// The first run stores the default and marks the preference as initialised; later runs read it
// back, replacing a zero or negative value with the default.
float MouseLook::initialSensitivity() {
  PreferenceStore& p = prefs();
  if (p.getInt("inilook") == 1) {
    const float stored = p.getFloat("senslook");
    return stored > 0.0f ? stored : kDefaultSensitivity;
  }
  p.setInt("inilook", 1);
  p.setFloat("senslook", kDefaultSensitivity);
  return kDefaultSensitivity;
}

void MouseLook::awake() {
  if (!playerBody || !input) {
    if (auto* cam = gameObject().getComponentInChildren<CameraController>(true); cam && cam->playerObj) {
      if (!playerBody) playerBody = Ref<Transform>(&cam->playerObj->transform());
      if (!input) input = Ref<InputController>(cam->playerObj->getComponent<InputController>());
    }
  }
  // Start from the way the rig faces in the scene.
  const Vec3 e = (playerBody ? playerBody->rotation() : transform().rotation()) * Vec3(0, 0, 1);
  // Yaw is measured from +Z towards +X, so a body facing +X starts at 90 degrees.
  yaw = glm::degrees(std::atan2(e.x, e.z));
}

void MouseLook::start() {
  // The stored preference replaces whatever sensitivity the scene had set.
  sensitivity = smoothedSensitivity = initialSensitivity();
  apply();
}

void MouseLook::setLook(float yawDegrees, float pitchDegrees) {
  yaw = yawDegrees;
  pitch = std::clamp(pitchDegrees, minPitch, maxPitch);
  // Drops leftover smoothed motion, which would otherwise drift the view away from the angle just
  // set.
  smoothed_ = Vec2(0.0f);
  apply();
}

void MouseLook::addLook(Vec2 units) {
  const float k = sensitivity * degreesPerUnit;
  // Wraps yaw so it cannot grow without limit: 350 plus 20 becomes 10.
  yaw = std::fmod(yaw + units.x * k, 360.0f);
  pitch = std::clamp(pitch - units.y * k * (invertY ? -1.0f : 1.0f), minPitch, maxPitch);
}

void MouseLook::onDisable() {
  if (lockCursor) world().system<InputSystem>().setCursorLocked(false);
}

void MouseLook::update() {
  // Pausing frees the pointer for menus, and resuming takes it back.
  if (lockCursor) world().system<InputSystem>().setCursorLocked(Time::timeScale() > 0.0f);
  // A live change (the pause menu's slider) takes effect at once, paused or not.
  smoothedSensitivity = sensitivity;
  Vec2 units = input && input->isActiveAndEnabled() ? input->look : Vec2(0.0f);
  if (smoothing > 0.0f) {
    // Frame-rate independent: the same share of the gap closes per second at any frame rate.
    const float k = 1.0f - std::exp(-Time::unscaledDeltaTime() / std::max(1e-4f, smoothing));
    const float dt = std::max(1e-5f, Time::unscaledDeltaTime());
    // Smoothing works on look speed, not on units per frame, so uneven frame times do not distort
    // it. With smoothing 0.1, a frame of 0.1 seconds closes about 63 percent of the gap.
    smoothed_ += (units / dt - smoothed_) * k;
    units = smoothed_ * dt;
  }
  if (Time::timeScale() > 0.0f) addLook(units);
  apply();
}

void MouseLook::apply() {
  // The body takes yaw alone and so stays upright. It turns first, because turning it after the
  // view would swing a view parented to it.
  if (playerBody && &playerBody.get()->gameObject() != &gameObject())
    playerBody->setRotation(quatFromEuler({0.0f, yaw, 0.0f}));
  transform().setRotation(quatFromEuler({pitch, yaw, 0.0f}));
}

}  // namespace ah

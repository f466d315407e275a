/*
 * Builds the weapon model's local pose each frame from sway, step bob, recoil and aim. start
 * records the child's rest pose, and lateUpdate applies the offsets to that rest pose, not to the
 * current transform, so they cannot drift. kick only changes the recoil values; lateUpdate decays
 * and shows them. Nothing moves until start has found a child.
 */
#include "kits/fps/WeaponPivot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/InputController.h"
#include "kits/fps/Walker.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponInventory.h"

namespace ah {

AH_REFLECT(WeaponPivot) {
  t.field(AH_FIELD(pivotChild));
  t.field(AH_FIELD(input));
  t.field(AH_FIELD(walker));
  t.field(AH_FIELD(deadZoneZooming));
  t.field(AH_FIELD(deadZoneLooking));
  t.field(AH_FIELD(swayLeading));
  t.field(AH_FIELD(swayDegreesPerUnit));
  t.field(AH_FIELD(maxSwayDegrees));
  t.field(AH_FIELD(swaySharpness));
  t.field(AH_FIELD(bobAmount));
  t.field(AH_FIELD(recoilSharpness));
  t.field(AH_FIELD(aimOffset));
}

Transform* WeaponPivot::child() const {
  if (pivotChild) return pivotChild.get();
  return transform().childCount() > 0 ? transform().child(0) : nullptr;
}

void WeaponPivot::start() {
  if (Transform* c = child()) {
    restPos_ = c->localPosition();
    restRot_ = c->localRotation();
    rested_ = true;
  }
  if (!input || !walker) {
    if (auto* cam = CameraController::main(); cam && cam->playerObj) {
      if (!input) input = Ref<InputController>(cam->playerObj->getComponent<InputController>());
      if (!walker) walker = Ref<Walker>(cam->playerObj->getComponent<Walker>());
    }
  }
}

void WeaponPivot::kick(float back, float upDegrees) {
  // Kicks add up, but the push back stops at 0.15 however quickly they come.
  recoilBack_ = std::min(recoilBack_ + back, 0.15f);
  // Up is recoil, bounded; down is the weapon lowered out of sight while switching.
  recoilUp_ = std::clamp(recoilUp_ + upDegrees, -40.0f, 12.0f);
}

void WeaponPivot::lateUpdate() {
  Transform* c = child();
  if (!c || !rested_) return;
  const float dt = Time::deltaTime();
  // Sway trails the look: a turn pushes the model the other way, and it settles back.
  Vec2 look = input && input->isActiveAndEnabled() ? input->look : Vec2(0.0f);
  const float scale = 1.0f - 0.7f * aim_;  // steadier while aiming
  Vec2 goal = -look * swayDegreesPerUnit * scale;
  goal = glm::clamp(goal, Vec2(-maxSwayDegrees), Vec2(maxSwayDegrees));
  // Exponential smoothing makes the settling rate independent of frame rate: with sharpness 8 and
  // a 0.016 s frame, about 12% of the gap closes.
  sway_ += (goal - sway_) * (1.0f - std::exp(-swaySharpness * dt));

  float bobY = 0.0f, bobX = 0.0f;
  if (walker && walker->grounded) {
    const Vec3 v = walker->velocity();
    const float speed = glm::length(Vec2(v.x, v.z));
    // The phase grows with ground covered, not time, so the bob stops when the player does.
    bobPhase_ += speed * dt * 2.2f;
    // The 0.1 floor prevents division by zero. At twice the walk speed the ratio is capped at 1.5,
    // and full aim reduces that to 0.3.
    const float k = std::min(1.5f, speed / std::max(0.1f, walker->walkSpeed)) * (1.0f - 0.8f * aim_);
    bobX = std::sin(bobPhase_) * bobAmount * k;
    // The absolute value makes the model dip twice per sideways cycle and never rise above rest.
    bobY = -std::abs(std::cos(bobPhase_)) * bobAmount * k;
  }
  const float decay = std::exp(-recoilSharpness * dt);
  recoilBack_ *= decay;
  recoilUp_ *= decay;

  Vec3 aim = aimOffset;
  // The current weapon's own offset is added to the pivot's, so each weapon can have its own aim
  // pose.
  if (auto* inv = gameObject().getComponentInParent<WeaponInventory>()) {
    if (Weapon* w = inv->currentWeaponBehavior()) aim += w->aimOffset;
  }
  c->setLocalPosition(restPos_ + aim * aim_ + Vec3(bobX, bobY, -recoilBack_));
  c->setLocalRotation(restRot_ * quatFromEuler({-recoilUp_ - sway_.y, sway_.x, 0.0f}));
}

}  // namespace ah

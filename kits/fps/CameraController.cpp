/*
 * Places the camera rig each frame from the player's position and the walker's state. lateUpdate
 * first eases the eye height, then advances the bob and the landing spring, and combines them into
 * a position, shortened against walls in third person. The camera's own rotation is handled last
 * and separately, easing to the pose that start recorded. Smoothing state carries over between
 * frames, so the order of the steps matters.
 */
#include "kits/fps/CameraController.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/Animation.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "kits/fps/Walker.h"

namespace ah {

AH_REFLECT(CameraController) {
  t.field(AH_FIELD(playerObj));
  t.field(AH_FIELD(weaponObj));
  t.field(AH_FIELD(weaponCameraObj));
  t.field(AH_FIELD(rig));
  t.field(AH_FIELD(thirdPerson));
  t.field(AH_FIELD(zoomDistance));
  t.field(AH_FIELD(currentDistance));
  t.field(AH_FIELD(eyeHeight));
  t.field(AH_FIELD(crouchEyeHeight));
  t.field(AH_FIELD(proneEyeHeight));
  t.field(AH_FIELD(eyeSharpness));
  t.field(AH_FIELD(headBob));
  t.field(AH_FIELD(headBobKey));
  t.field(AH_FIELD(bobAmount));
  t.field(AH_FIELD(bobSideways));
  t.field(AH_FIELD(landingDip));
  t.field(AH_FIELD(kickReturn));
}

CameraController* CameraController::main() {
  Camera* cam = Camera::main();
  return cam ? cam->getComponent<CameraController>() : nullptr;
}

Walker* CameraController::walker() const {
  return playerObj ? playerObj->getComponent<Walker>() : nullptr;
}

Transform* CameraController::rigTransform() const {
  if (rig) return rig.get();
  return transform().parent();
}

void CameraController::start() {
  restLocal_ = transform().localRotation();
  if (Transform* r = rigTransform()) {
    // The parent found here defines home; lateUpdate compares against it to tell a parked rig from
    // a free one.
    homeParent_ = Ref<Transform>(r->parent());
    homed_ = true;
  }
}

void CameraController::lateUpdate() {
  const float dt = Time::deltaTime();
  Transform* r = rigTransform();
  Walker* w = walker();
  if (!r || !playerObj) return;

  // Eye height follows the capsule (stand, crouch, prone) smoothly.
  float goal = eyeHeight;
  if (w) {
    const float h = w->currentHeight();
    // Blends standing to crouching here, crouching to prone below; a walker whose prone height is
    // not below its crouch height uses this branch alone. With heights 1.8 and 1.0, a capsule at
    // 1.4 gives t 0.5 and a goal of 1.225 from the default eye heights.
    if (h >= w->crouchHeight || w->proneHeight >= w->crouchHeight) {
      const float span = std::max(0.01f, w->standingHeight - w->crouchHeight);
      const float t = std::clamp((w->standingHeight - h) / span, 0.0f, 1.0f);
      goal = eyeHeight + (crouchEyeHeight - eyeHeight) * t;
    } else {
      const float span = std::max(0.01f, w->crouchHeight - w->proneHeight);
      const float t = std::clamp((w->crouchHeight - h) / span, 0.0f, 1.0f);
      goal = crouchEyeHeight + (proneEyeHeight - crouchEyeHeight) * t;
    }
  }
  // A negative value marks the first frame, which snaps to the goal instead of rising from below.
  if (eyeNow_ < 0.0f) eyeNow_ = goal;
  // The exponential keeps the easing speed independent of frame rate: at 12 per second, a 1/60 s
  // frame closes about 18% of the gap.
  eyeNow_ += (goal - eyeNow_) * (1.0f - std::exp(-eyeSharpness * dt));

  // Bob with the walked distance, so its rate follows the speed; it fades in and out.
  Vec3 bob(0.0f);
  if (w) {
    const Vec3 v = w->velocity();
    const float speed = glm::length(Vec2(v.x, v.z));
    const bool moving = w->grounded && speed > 0.5f;
    bobWeight_ += ((moving ? 1.0f : 0.0f) - bobWeight_) * (1.0f - std::exp(-8.0f * dt));
    bobPhase_ += speed * dt * 2.2f;
    const bool bobOn = headBob && (headBobKey.empty() || prefs().getInt(headBobKey, 1) != 0);
    if (bobOn) {
      const float k = bobWeight_ * std::min(1.5f, speed / std::max(0.1f, w->walkSpeed));
      // The cosine's absolute value dips twice for each full sideways swing, once for each side.
      bob = Vec3(std::sin(bobPhase_) * bobSideways, -std::abs(std::cos(bobPhase_)) * bobAmount, 0) * k;
    }
    // A landing dips the view and springs back (critically damped).
    if (w->grounded && !wasGrounded_ && bobOn)
      dipSpeed_ -= landingDip * std::min(3.0f, lastFallSpeed_ / 5.0f) * 12.0f;
    // Recorded only in the air, so the landing test above uses the last airborne speed even if the
    // ground has already stopped the fall. wasGrounded_ must change after that test, or no landing
    // would be seen.
    if (!w->grounded) lastFallSpeed_ = std::max(0.0f, -v.y);
    wasGrounded_ = w->grounded;
  }
  const float omega = 14.0f;
  dipSpeed_ += (-omega * omega * dip_ - 2.0f * omega * dipSpeed_) * dt;
  dip_ += dipSpeed_ * dt;
  dip_ = std::clamp(dip_, -0.4f, 0.1f);

  // A rig parked by a hiding place is left where it was put.
  if (!homed_ || !r->parent() || r->parent() == homeParent_.get()) {
    const Vec3 feet = playerObj->transform().position();
    eye_ = feet + Vec3(0, eyeNow_ + dip_, 0);
    Vec3 at = eye_ + r->rotation() * Vec3(bob.x, 0, 0) + Vec3(0, bob.y, 0);
    if (thirdPerson) {
      const float dist = zoomDistance + currentDistance;
      const Vec3 back = -r->forward();
      RaycastHit hit;
      float reach = dist;
      // Stops 0.3 short of an obstacle but never nearer than 0.2 to the eye: with 3 wanted and a
      // wall at 2, the reach is 1.7.
      if (Physics::raycast(eye_, back, hit, dist + 0.3f, ~((1 << 2) | (1 << 8)))) reach = std::max(0.2f, hit.distance - 0.3f);
      at = eye_ + back * reach;
    }
    r->setPosition(at);
  } else {
    eye_ = r->position();
  }

  // Hit kicks ease back to rest, unless the shake animation is driving the pose.
  auto* anim = getComponent<Animation>();
  if (!(anim && anim->isActiveAndEnabled() && anim->isPlaying())) {
    const Quat q = transform().localRotation();
    transform().setLocalRotation(glm::slerp(q, restLocal_, 1.0f - std::exp(-kickReturn * dt)));
  }
}

}  // namespace ah

/*
 * Drives a plain first-person player for trying out the characters' rules. start takes the first
 * heading from the transform; update then handles the use and drop keys, and turns and walks the
 * player only while he is not hiding. Use works as a toggle around hidingIn_, hiddenFlag and
 * leftFrom_, which are set together when he steps in and read or cleared when he steps out. Drop
 * hands its copy to the rules through target, the same field that noiseTarget returns. The getters
 * give plain pointers that may be null.
 */
#include "game/opponents/ScenePlayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Physics.h"
#include "kits/fps/NpcController.h"
#include "kits/fps/NpcWaypointGroup.h"

namespace ah {

AH_REFLECT(ScenePlayer) {
  t.field("hidden", &ScenePlayer::hiddenFlag);
  t.field("masked", &ScenePlayer::maskedFlag);
  t.field("regenerateHealth", &ScenePlayer::regenerateHealthFlag);
  t.field("outschool", &ScenePlayer::outschoolFlag);
  t.field(AH_FIELD(target));
  t.field("touchkey", &ScenePlayer::touchkeyFlag);
  t.field("reset1vorrick", &ScenePlayer::reset1vorrickFlag);
  t.field("reset2vorrick", &ScenePlayer::reset2vorrickFlag);
  t.field("resetpos1", &ScenePlayer::resetpos1Obj);
  t.field("resetpos2", &ScenePlayer::resetpos2Obj);
  t.field("waypointGroup1", &ScenePlayer::waypointGroup1Ref);
  t.field("waypointGroup2", &ScenePlayer::waypointGroup2Ref);
  t.field("weaponCameraObj", &ScenePlayer::weaponCameraObjRef);
  t.field("lose", &ScenePlayer::loseRef);
  t.field(AH_FIELD(health));
  t.field(AH_FIELD(speed));
  t.field(AH_FIELD(lookSensitivity));
  t.field(AH_FIELD(useReach));
  t.field(AH_FIELD(head));
  t.field(AH_FIELD(dropItem));
  t.field(AH_FIELD(controls));
  t.method("Use", &ScenePlayer::Use);
  t.method("Drop", &ScenePlayer::Drop);
}

// The field refers to an object while the rules want its transform, so an unset position comes
// back as null.
Transform* ScenePlayer::resetpos1() const { return resetpos1Obj ? &resetpos1Obj->transform() : nullptr; }
Transform* ScenePlayer::resetpos2() const { return resetpos2Obj ? &resetpos2Obj->transform() : nullptr; }
NpcWaypointGroup* ScenePlayer::waypointGroup1() const { return waypointGroup1Ref.get(); }
NpcWaypointGroup* ScenePlayer::waypointGroup2() const { return waypointGroup2Ref.get(); }

void ScenePlayer::ApplyDamage(float damage, Transform* attacker, bool isMeleeAttack) {
  // Health stops at zero: with 10 left, a hit of 25 gives 0 and not -15.
  health = std::max(0.0f, health - damage);
  Log::infof("player hit for {} ({}{})", damage, attacker ? attacker->gameObject().name() : "nothing",
             isMeleeAttack ? ", melee" : "");
}

void ScenePlayer::start() {
  // Ghost mode plays with the player's regeneration on, which is what hides him.
  if (prefs().getInt("mode") == 4) regenerateHealthFlag = true;
  // update writes the whole rotation from yaw_, so without this the first frame would turn the
  // player to heading 0.
  yaw_ = transform().eulerAngles().y;
}

void ScenePlayer::update() {
  if (!controls) return;
  if (Input::getKeyDown(Key::E)) Use();
  if (Input::getKeyDown(Key::G)) Drop();
  // The keys are read above this return, so E can still bring a hidden player out while looking
  // and walking are skipped.
  if (hiddenFlag) return;
  const Vec2 look = Input::mouseDelta() * lookSensitivity;
  yaw_ += look.x;
  // The body takes the yaw and the head the pitch, which keeps the walking direction level however
  // far he looks up or down.
  pitch_ = std::clamp(pitch_ + look.y, -80.0f, 80.0f);
  transform().setEulerAngles({0, yaw_, 0});
  if (GameObject* h = head.get()) h->transform().setLocalEulerAngles({pitch_, 0, 0});
  Vec3 move{0};
  if (Input::getKey(Key::W)) move += transform().forward();
  if (Input::getKey(Key::S)) move -= transform().forward();
  if (Input::getKey(Key::D)) move += transform().right();
  if (Input::getKey(Key::A)) move -= transform().right();
  // Normalising makes W with D as fast as W alone, not about 1.41 times faster. The length test
  // avoids a division by zero when no key or an opposite pair is held.
  if (glm::length(move) > 0) move = glm::normalize(move) * speed;
  if (auto* mover = getComponent<CharacterMover>()) mover->simpleMove(move);
}

void ScenePlayer::Use() {
  if (GameObject* spot = hidingIn_.get()) {
    // Out of the hiding place, back where he stepped in from.
    hidingIn_ = nullptr;
    // Leaving is handled before the ray and the search, so one press cannot leave a place and
    // enter another.
    hiddenFlag = false;
    transform().setPosition(leftFrom_);
    if (auto* mover = getComponent<CharacterMover>()) mover->setEnabled(true);
    Log::infof("left {}", spot->name());
    return;
  }
  Transform& eye = head ? head->transform() : transform();
  Physics::syncTransforms();
  RaycastHit hit;
  // Layer 8, which FPSPlayer.cpp names as the player's layer, is masked out so that the ray does
  // not stop on it.
  if (Physics::raycast(eye.position(), eye.forward(), hit, useReach, kDefaultRaycastLayers & ~(1 << 8),
                       QueryTriggers::Collide) && hit.transform) {
    GameObject& obj = hit.transform->gameObject();
    if (auto* npc = obj.getComponentInParent<NpcController>()) {
      npc->FollowOrStay();
      return;
    }
  }
  // A hiding place within reach: step in.
  for (GameObject* spot : world().findAllWithTag("Hide")) {
    // The first tagged object within reach wins, which need not be the nearest one.
    if (glm::distance(spot->transform().position(), transform().position()) > useReach) continue;
    hidingIn_ = spot;
    hiddenFlag = true;
    // The way back has to be stored before setPosition below overwrites it.
    leftFrom_ = transform().position();
    if (auto* mover = getComponent<CharacterMover>()) mover->setEnabled(false);
    transform().setPosition(spot->transform().position());
    Log::infof("hiding in {}", spot->name());
    return;
  }
}

void ScenePlayer::Drop() {
  GameObject* item = dropItem.get();
  if (!item) return;
  const Vec3 at = transform().position() + transform().forward() * 0.8f;
  GameObject* copy = world().instantiate(*item, Vec3(at.x, 0.05f, at.z), Quat{1, 0, 0, 0});
  if (!copy) return;
  copy->setActive(true);
  // A newer drop replaces the earlier one as the noise target.
  target = copy;
}

}  // namespace ah

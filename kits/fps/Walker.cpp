/*
 * Turns inputs and queued presses into capsule motion. Each frame step() settles the stance, eases
 * the height, decides the sprint, builds velocity_ for ladder, water, ground or air, moves the
 * capsule, and then works out falls, footsteps and water from where it ended up. Flags such as
 * grounded and swimming are therefore set late in one step and steer the next. The physics step
 * separately leaves groundTag and landingSound for the sounds step() plays, and the trigger
 * callbacks note which water or ladder the walker is in.
 */
#include "kits/fps/Walker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "kits/fps/DamageReceivers.h"

namespace ah {

AH_REFLECT(WalkerVolume) {
  t.field(AH_FIELD(kind));
  t.field(AH_FIELD(surfaceHeight));
}

AH_REFLECT(Walker) {
  t.field(AH_FIELD(capsule));
  t.field(AH_FIELD(footsteps));
  t.field(AH_FIELD(crouchedStateObj));
  t.field(AH_FIELD(standingStateObj));
  t.field(AH_FIELD(inputX));
  t.field(AH_FIELD(inputY));
  t.field(AH_FIELD(sprintHeld));
  t.field(AH_FIELD(cancelSprint));
  t.field(AH_FIELD(speedMultiplier));
  t.field(AH_FIELD(holdingObject));
  t.field(AH_FIELD(hideWeapon));
  t.field(AH_FIELD(walkSpeed));
  t.field(AH_FIELD(sprintSpeed));
  t.field(AH_FIELD(crouchSpeed));
  t.field(AH_FIELD(proneSpeed));
  t.field(AH_FIELD(backwardFactor));
  t.field(AH_FIELD(acceleration));
  t.field(AH_FIELD(airControl));
  t.field(AH_FIELD(jumpSpeed));
  t.field(AH_FIELD(gravity));
  t.field(AH_FIELD(standingHeight));
  t.field(AH_FIELD(crouchHeight));
  t.field(AH_FIELD(proneHeight));
  t.field(AH_FIELD(crouchSeconds));
  t.field(AH_FIELD(playerHeightMod));
  t.field(AH_FIELD(canRun));
  t.field(AH_FIELD(canCrouch));
  t.field(AH_FIELD(canProne));
  t.field(AH_FIELD(canJump));
  t.field(AH_FIELD(fallDamageThreshold));
  t.field(AH_FIELD(fallDamageMultiplier));
  t.field(AH_FIELD(swimSpeed));
  t.field(AH_FIELD(climbSpeed));
  t.field(AH_FIELD(breathSeconds));
  t.field(AH_FIELD(drownDamage));
  t.field(AH_FIELD(drownInterval));
  t.field(AH_FIELD(crouched));
  t.field(AH_FIELD(prone));
  t.field(AH_FIELD(sprinting));
  t.field(AH_FIELD(proneMoving));
  t.field(AH_FIELD(grounded));
  t.field(AH_FIELD(jumping));
  t.field(AH_FIELD(climbing));
  t.field(AH_FIELD(inWater));
  t.field(AH_FIELD(swimming));
  t.field(AH_FIELD(holdingBreath));
  t.field(AH_FIELD(drowning));
  t.field(AH_FIELD(sprintStopTime));
  t.field(AH_FIELD(groundTag));
  t.field(AH_FIELD(landingSound));
  t.method("Jump", &Walker::Jump);
  t.method("ToggleCrouch", &Walker::ToggleCrouch);
  t.method("ToggleProne", &Walker::ToggleProne);
}

// The match is exact and case-sensitive; an empty or unknown tag falls to Other.
GroundSurface Walker::surfaceFor(const std::string& tag) {
  if (tag == "Water") return GroundSurface::Water;
  if (tag == "Dirt") return GroundSurface::Dirt;
  if (tag == "Wood") return GroundSurface::Wood;
  if (tag == "Metal") return GroundSurface::Metal;
  if (tag == "Stone") return GroundSurface::Stone;
  return GroundSurface::Other;
}

CharacterMover* Walker::mover() const {
  if (capsule) return capsule.get();
  return getComponent<CharacterMover>();
}

Footsteps* Walker::steps() const {
  if (footsteps) return footsteps.get();
  return gameObject().getComponentInChildren<Footsteps>(true);
}

float Walker::currentHeight() const {
  const CharacterMover* m = mover();
  return m ? m->height() : standingHeight;
}

void Walker::awake() {
  breath_ = breathSeconds;
  if (!mover()) Log::warningf("{}: Walker has no CharacterMover to move", gameObject().path());
}

// The starting stance is applied at once, without easing.
void Walker::start() {
  if (CharacterMover* m = mover()) {
    heightNow_ = stanceHeight();
    m->setHeight(heightNow_);
  }
  applyCrouchObjects();
  fallStartY_ = transform().position().y;
}

void Walker::onEnable() {
  // Back from an inactive spell (a cutscene, a hiding place): no fall is owed.
  fallStartY_ = transform().position().y;
  velocity_ = Vec3(0.0f);
}

void Walker::applyCrouchObjects() {
  const bool low = crouched || prone;
  if (crouchedStateObj) crouchedStateObj->setActive(low);
  if (standingStateObj) standingStateObj->setActive(!low);
}

float Walker::stanceHeight() const {
  if (prone) return proneHeight;
  return crouched ? crouchHeight : standingHeight;
}

// Whether the capsule could grow to `h` here: try it, then go back to the eased height.
bool Walker::heightFits(float h) const {
  CharacterMover* m = mover();
  if (!m) return true;
  const float now = m->height();
  if (h <= now) return true;
  // setHeight is itself the test, refusing a height that is blocked. A successful try is undone so
  // that step() can still ease the capsule up.
  if (!m->setHeight(h)) return false;
  m->setHeight(now);
  return true;
}

// Changes only the stance flags and state objects; the capsule follows over the next steps. Asking
// to stand while prone is refused here, as that belongs to SetProne(false).
bool Walker::SetCrouched(bool on) {
  if (prone) {
    // From prone, a crouch press rises to a crouch; standing straight up is the prone press's.
    if (!on || !canCrouch || !heightFits(crouchHeight)) return false;
    prone = false;
    crouched = true;
    applyCrouchObjects();
    return true;
  }
  if (on == crouched) return true;
  if (on) {
    if (!canCrouch) return false;
    crouched = true;
  } else {
    if (!heightFits(standingHeight)) return false;
    crouched = false;
  }
  applyCrouchObjects();
  return true;
}

bool Walker::SetProne(bool on) {
  if (on == prone) return true;
  if (on) {
    // Not on a ladder or afloat: there is nothing to lie on.
    if (!canProne || climbing || swimming) return false;
    prone = true;
    crouched = false;
  } else {
    if (!heightFits(standingHeight)) return false;
    prone = false;
    crouched = false;
  }
  applyCrouchObjects();
  return true;
}

// Resetting the fall start and wasGrounded_ together means the next step neither lands from the
// old height nor carries on an earlier fall.
void Walker::Teleport(Vec3 position) {
  transform().setPosition(position);
  velocity_ = Vec3(0.0f);
  fallStartY_ = position.y;
  wasGrounded_ = true;
}

void Walker::update() { step(Time::deltaTime()); }

void Walker::step(float dt) {
  CharacterMover* m = mover();
  // A step of zero time returns before the queues are read, so presses made while time stands
  // still are kept.
  if (!m || dt <= 0.0f) return;
  const double now = Time::time();

  if (crouchQueued_) {
    crouchQueued_ = false;
    // From prone this asks for a crouch, otherwise it toggles. It runs before the prone press, so
    // with both queued a standing walker ends up prone.
    SetCrouched(prone || !crouched);
  }
  if (proneQueued_) {
    proneQueued_ = false;
    SetProne(!prone);
  }
  // Ease the capsule towards its height; growing stops under anything in the way.
  const float goal = stanceHeight();
  if (heightNow_ <= 0.0f) heightNow_ = m->height();
  if (heightNow_ != goal) {
    // With the defaults the rate is 0.8 / 0.25 = 3.2 metres a second, so standing to prone, 1.1
    // metres, takes about 0.34 seconds. If setHeight refuses, heightNow_ stays put and the next
    // step tries again.
    const float rate = std::abs(standingHeight - crouchHeight) / std::max(0.01f, crouchSeconds);
    const float next = heightNow_ < goal ? std::min(goal, heightNow_ + rate * dt)
                                         : std::max(goal, heightNow_ - rate * dt);
    if (m->setHeight(next)) heightNow_ = next;
  }

  // Sprint: forward only, standing, on the ground to start it.
  const bool wasSprinting = sprinting;
  if (cancelSprint) {
    sprinting = false;
    cancelSprint = false;
    // The held flag is dropped as well, so the sprint resumes only once the input is written
    // again.
    sprintHeld = false;
  } else {
    const bool wants = canRun && sprintHeld && inputY > 0.1f && !crouched && !prone && !climbing && !swimming;
    // A sprint already running survives a jump, but one cannot begin in the air.
    sprinting = wants && (sprinting || grounded);
  }
  if (wasSprinting && !sprinting) sprintStopTime = now;

  Vec2 in(inputX, inputY);
  // Keeps diagonals from being faster: (1, 1) becomes about (0.71, 0.71).
  if (glm::length(in) > 1.0f) in = glm::normalize(in);
  Transform& tr = transform();
  Vec3 fwd = tr.forward();
  fwd.y = 0;
  // Flattening keeps a tilted view from slowing the walk; a forward pointing straight up or down
  // falls back to +Z.
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
  const Vec3 right(fwd.z, 0, -fwd.x);

  float speed = prone ? proneSpeed : crouched ? crouchSpeed : (sprinting ? sprintSpeed : walkSpeed);
  if (swimming) speed = swimSpeed;
  speed *= std::max(0.0f, speedMultiplier);
  if (in.y < 0) in.y *= backwardFactor;
  const Vec3 wish = (right * in.x + fwd * in.y) * speed;

  // The press is used up by this step whether or not a jump is possible, so one made in mid-air
  // does not fire on landing.
  const bool jumpNow = jumpQueued_;
  jumpQueued_ = false;

  // At the foot of a ladder, backing away walks off it rather than pressing into the floor.
  RaycastHit below;
  const bool atFoot = climbing && inputY < 0.0f && (m->isGrounded() || m->groundHit(below, 0.05f));
  const bool onLadder = climbing && !atFoot;
  if (onLadder) {
    // On a ladder forward climbs, back goes down, and a jump lets go.
    velocity_ = right * in.x * climbSpeed * 0.5f + fwd * std::max(0.0f, in.y) * 1.0f;
    // Uses the raw input, so climbing down is not slowed by backwardFactor. The small forward push
    // above holds the walker against the ladder.
    velocity_.y = inputY * climbSpeed;
    if (jumpNow) {
      // ladder_ stays set until the trigger is left, and climbing again takes a new trigger entry.
      climbing = false;
      velocity_ = -fwd * 2.0f + Vec3(0, jumpSpeed * 0.5f, 0);
    }
  } else if (swimming) {
    // The cap at 1 stops a long frame from overshooting the wished velocity.
    const float k = std::min(1.0f, acceleration * 0.3f * dt);
    velocity_.x += (wish.x - velocity_.x) * k;
    velocity_.z += (wish.z - velocity_.z) * k;
    // Float up towards the surface, or swim up with jump held.
    const float rise = sprintHeld || jumpNow ? swimSpeed : 0.6f;
    // The climb rate is swimSpeed while sprintHeld is set or on the step of a jump press,
    // otherwise a slow 0.6. Gravity is not applied while swimming.
    velocity_.y += (rise - velocity_.y) * k;
  } else {
    // The largest change of velocity this step may make: with the defaults and dt 0.02 it is 0.6
    // on the ground and 0.18 in the air. A smaller difference is closed exactly, so the speed does
    // not swing around its goal.
    const float a = acceleration * (grounded ? 1.0f : airControl) * dt;
    Vec3 h(velocity_.x, 0, velocity_.z);
    const Vec3 diff = wish - h;
    const float len = glm::length(diff);
    h = len <= a ? wish : h + diff * (a / len);
    velocity_.x = h.x;
    velocity_.z = h.z;
    // The test for upward speed protects a jump just begun, should the mover still report ground
    // on the next step.
    if (grounded && velocity_.y <= 0.0f) {
      velocity_.y = -1.0f;  // keeps the capsule pressed onto slopes and down steps
      jumping = false;
      if (jumpNow && canJump && !prone) {
        velocity_.y = jumpSpeed;
        jumping = true;
      }
    } else {
      velocity_.y -= gravity * dt;
    }
  }
  if (inWater && !swimming) {
    // A light drag for wading: at dt 0.02 the factor is about 0.995.
    velocity_.x *= 0.75f + 0.25f * std::exp(-dt);
    velocity_.z *= 0.75f + 0.25f * std::exp(-dt);
  }

  const float yBefore = tr.position().y;
  const int flags = m->move(velocity_ * dt);
  const Vec3 actual = m->velocity();
  // Taking back the speed the mover achieved means a wall really stops the walker. The vertical
  // speed stays the walker's own, apart from a bumped head.
  velocity_.x = actual.x;
  velocity_.z = actual.z;
  if ((flags & kCollidedAbove) && velocity_.y > 0.0f) velocity_.y = 0.0f;

  const bool nowGrounded = m->isGrounded() && !climbing && !swimming;
  const float y = tr.position().y;
  if (!nowGrounded) {
    // The fall start restarts on leaving the ground and while on a ladder or in water, then
    // follows the highest point. A jump from a ledge at 3 that peaks at 4 and lands at 0 counts as
    // 4 metres.
    if (wasGrounded_ || climbing || swimming || inWater) fallStartY_ = std::max(yBefore, y);
    fallStartY_ = std::max(fallStartY_, y);
  } else if (!wasGrounded_) {
    land(fallStartY_ - y);
    velocity_.y = -1.0f;
  }
  grounded = nowGrounded;
  wasGrounded_ = nowGrounded;
  proneMoving = prone && grounded && glm::length(in) > 0.1f;

  // Footsteps by distance walked on the ground.
  if (grounded) {
    // Measured from the achieved speed, so pushing against a wall makes no footsteps.
    const float moved = glm::length(Vec2(actual.x, actual.z)) * dt;
    stepDistance_ += moved;
    const float stride = (steps() ? steps()->strideLength : 1.6f) *
                         (sprinting && steps() ? steps()->sprintStride : 1.0f);
    if (stepDistance_ >= stride) {
      stepDistance_ = 0.0f;
      if (Footsteps* f = steps()) f->playStep(surfaceFor(groundTag));
    }
  }
  updateWater(dt);
}

void Walker::land(float fallDistance) {
  lastFallDistance = std::max(0.0f, fallDistance);
  if (Footsteps* f = steps(); f && landingSound && lastFallDistance > 0.3f)
    f->playLanding(landingSound, std::clamp(lastFallDistance / 3.0f, 0.4f, 1.0f));
  // The threshold only decides whether it hurts; the whole distance is charged. With the defaults
  // a fall of 6 metres costs 30, not 10.
  if (lastFallDistance > fallDamageThreshold && !inWater)
    hurt(lastFallDistance * fallDamageMultiplier);
}

void Walker::hurt(float damage) {
  if (damage <= 0.0f) return;
  if (auto* p = gameObject().getComponentInParent<PlayerDamageReceiver>())
    p->ApplyDamage(damage, nullptr, false);
}

// Depth is judged against the current capsule height. At 1.8 metres swimming starts beyond 1.08 of
// water and breath is held beyond 1.62; a crouched capsule reaches both in shallower water.
void Walker::updateWater(float dt) {
  if (!water_) {
    inWater = swimming = holdingBreath = drowning = false;
    breath_ = breathSeconds;
    return;
  }
  const float feet = transform().position().y;
  const float h = currentHeight();
  const float depth = waterSurfaceY_ - feet;
  inWater = depth > 0.0f;
  swimming = depth > h * 0.6f;
  holdingBreath = feet + h * 0.9f < waterSurfaceY_;
  if (!holdingBreath) {
    breath_ = breathSeconds;
    drowning = false;
    drownTimer_ = 0.0f;
    return;
  }
  // The min applies a breathSeconds that was lowered during play.
  breath_ = std::min(breath_, breathSeconds) - dt;
  if (breath_ > 0.0f) return;
  breath_ = 0.0f;
  drowning = true;
  // Counting from zero, the timer gives the first hit as soon as breath runs out, then one per
  // drownInterval.
  drownTimer_ -= dt;
  if (drownTimer_ <= 0.0f) {
    drownTimer_ = drownInterval;
    hurt(drownDamage);
  }
}

void Walker::onTriggerEnter(Collider& other) {
  auto* v = other.getComponent<WalkerVolume>();
  if (!v || !v->enabled()) return;
  if (v->kind == WalkerVolume::Kind::Water) {
    water_ = Ref<Collider>(&other);
    // The surface is worked out once on entry, so a volume that moves afterwards does not carry it
    // along. The volume entered last wins.
    waterSurfaceY_ = other.transform().position().y + v->surfaceHeight;
  } else {
    ladder_ = Ref<Collider>(&other);
    climbing = true;
    velocity_ = Vec3(0.0f);
  }
}

void Walker::onTriggerExit(Collider& other) {
  // Only the volume currently held counts, so leaving one that was since replaced changes nothing.
  // The water flags clear in the next updateWater.
  if (water_.get() == &other) water_.reset();
  if (ladder_.get() == &other) {
    ladder_.reset();
    climbing = false;
    // A fall from a ladder is measured from where the walker left it.
    fallStartY_ = transform().position().y;
  }
}

void Walker::fixedUpdate() { groundCheck(); }

void Walker::groundCheck() {
  if (!ladder_) climbing = false;
  // groundTag and landingSound keep their last values here, as they do in the air.
  if (climbing || inWater || swimming) return;
  CharacterMover* m = mover();
  if (!m) return;
  // A ray down the middle finds the ground in most steps for a fraction of a capsule sweep;
  // the sweep covers the capsule standing on an edge with its middle over nothing.
  RaycastHit hit;
  const Vec3 feet = transform().position();
  // Starts inside the capsule and reaches 0.2 below the feet: at height 1.8 it starts 0.9 up and
  // is 1.1 long.
  const float up = std::max(0.3f, m->height() * 0.5f);
  // Leaves out the walker's own layer, so the ray does not stop on its own capsule, and layer 2.
  const int mask = ~((1 << gameObject().layer()) | (1 << 2));
  const bool found = (Physics::raycast(feet + Vec3(0, up, 0), Vec3(0, -1, 0), hit, up + 0.2f, mask) &&
                      hit.collider) ||
                     m->groundHit(hit, 0.15f);
  if (!found || !hit.collider) return;
  groundHit = hit;
  groundTag = hit.collider->gameObject().tag();
  const GroundSurface surface = surfaceFor(groundTag);
  // A row whose clip is missing changes neither the sound nor the game's flags.
  Footsteps* f = steps();
  std::shared_ptr<AudioClip> clip = f ? f->landingFor(surface) : nullptr;
  if (!clip) return;
  landingSound = clip;
  onGroundSurface(surface, groundTag);
}

void Walker::onGroundSurface(GroundSurface surface, const std::string& tag) {
  for (auto* l : gameObject().getComponents<GroundTagListener>()) l->onGroundSurface(*this, surface, tag);
}

}  // namespace ah

/*
 * Drives a character by running one behaviour routine at a time as a coroutine: standing watch,
 * patrolling, chasing, shooting, following or holding. RestartBehaviour picks the routine from the
 * state flags, and startRoutine swaps it in under a new generation_ number, which tells an older
 * coroutine to quit at its next check. Routines decide goals at fixed steps through walkTo, while
 * update applies speed, turning and animation every frame and watches for a stuck walk. Orders
 * such as MoveTo set their flags first and call RestartBehaviour last, because the choice is made
 * from those flags.
 */
#include "kits/fps/NpcController.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/norm.hpp>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "kits/fps/NpcAttack.h"
#include "kits/fps/NpcRegistry.h"
#include "kits/fps/NpcSpawner.h"
#include "kits/fps/NpcWaypointGroup.h"

namespace ah {

AH_REFLECT(NpcController) {
  t.field(AH_FIELD(walkSpeed));
  t.field(AH_FIELD(patrolSpeedFactor));
  t.field(AH_FIELD(turnSpeed));
  t.field(AH_FIELD(waypointArriveDistance));
  t.field(AH_FIELD(waypointPause));
  t.field(AH_FIELD(followDistance));
  t.field(AH_FIELD(walkAnimSpeed));
  t.field(AH_FIELD(runAnimSpeed));
  t.field(AH_FIELD(runThreshold));
  t.field(AH_FIELD(idleAnim));
  t.field(AH_FIELD(walkAnim));
  t.field(AH_FIELD(runAnim));
  t.field(AH_FIELD(attackAnim));
  t.field(AH_FIELD(eyeHeight));
  t.field(AH_FIELD(targetEyeHeight));
  t.field(AH_FIELD(fieldOfView));
  t.field(AH_FIELD(attackRange));
  t.field(AH_FIELD(closeSenseRange));
  t.field(AH_FIELD(hearingRange));
  t.field(AH_FIELD(sightMask));
  t.field(AH_FIELD(factionNumber));
  t.field(AH_FIELD(playerAttacked));
  t.field(AH_FIELD(huntPlayer));
  t.field(AH_FIELD(ignoreFriendlyFire));
  t.field(AH_FIELD(damaged));
  t.field(AH_FIELD(followOnUse));
  t.field(AH_FIELD(followPlayer));
  t.field(AH_FIELD(orderedMove));
  t.field(AH_FIELD(cancelRotation));
  t.field(AH_FIELD(attackFinished));
  t.field(AH_FIELD(turning));
  t.field(AH_FIELD(hunting));
  t.field(AH_FIELD(targetVisible));
  t.field(AH_FIELD(heardPlayer));
  t.field(AH_FIELD(sightBlocked));
  t.field(AH_FIELD(playerIsBehind));
  t.field(AH_FIELD(spawned));
  t.field(AH_FIELD(mech));
  t.field(AH_FIELD(kid));
  t.field(AH_FIELD(lastOrderTime));
  t.field(AH_FIELD(lastTalkTime));
  t.field(AH_FIELD(attackedTime));
  t.field(AH_FIELD(spawnTime));
  t.field(AH_FIELD(startPosition));
  t.field(AH_FIELD(orderedPoint));
  t.field(AH_FIELD(target));
  t.field(AH_FIELD(targetNpc));
  t.field(AH_FIELD(playerObj));
  t.field(AH_FIELD(agent));
  t.field(AH_FIELD(anim));
  t.field(AH_FIELD(animator));
  t.field(AH_FIELD(useAnimator));
  t.field(AH_FIELD(waypointGroup));
  t.field(AH_FIELD(npcAttack));
  t.field(AH_FIELD(spawner));
  t.field(AH_FIELD(npcRegistry));
  t.field(AH_FIELD(voiceSource));
  t.field(AH_FIELD(footstepSource));
  t.field(AH_FIELD(colliders));
  t.field(AH_FIELD(followFx1));
  t.field(AH_FIELD(followFx2));
  t.field(AH_FIELD(stayFx1));
  t.field(AH_FIELD(stayFx2));
  t.field(AH_FIELD(footstepFx));
  t.field(AH_FIELD(alertFx));
  t.field(AH_FIELD(alertCooldown));
  t.field(AH_FIELD(ambientFx));
  t.field(AH_FIELD(ambientInterval));
  t.field(AH_FIELD(stepLength));
  t.field(AH_FIELD(footstepVolume));
  // These strings are separate from the C++ names, so renaming a method leaves its registered name
  // unchanged until the string is edited too.
  t.method("FollowOrStay", &NpcController::FollowOrStay);
  t.method("RestartBehaviour", &NpcController::RestartBehaviour);
  t.method("Footsteps", &NpcController::Footsteps);
  t.method("Freeze", &NpcController::Freeze);
}

namespace {

// Yaw in degrees measured from +Z towards +X: a direction along +Z gives 0, along +X gives 90 and
// along -X gives -90.
float yawOf(const Vec3& dir) { return glm::degrees(std::atan2(dir.x, dir.z)); }

// Shortest signed turn between two yaws, from -180 up to but not including 180. From 350 to 10:
// -340 + 540 = 200, less 180 is 20, so it turns 20 degrees forward instead of 340 back. The 540
// keeps the fmod operand positive as long as the angles differ by less than 540.
float deltaAngle(float from, float to) {
  float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
  return d;
}

}  // namespace

// --- lifecycle ---

void NpcController::resolveLinks() {
  // Only empty links are filled, so values assigned beforehand win and a second call does no harm.
  // voiceSource has to be settled before footstepSource, which falls back to it.
  GameObject& self = gameObject();
  if (!agent) agent = self.getComponent<NavMeshAgent>();
  if (!anim) anim = self.getComponentInChildren<Animation>(true);
  if (!animator) animator = self.getComponentInChildren<Animator>(true);
  if (!voiceSource) voiceSource = self.getComponent<AudioSource>();
  if (!footstepSource) footstepSource = voiceSource;
  if (!npcAttack) npcAttack = self.getComponentInChildren<NpcAttack>(true);
  if (!npcRegistry) {
    if (GameObject* mgr = world().find("NPC Manager")) npcRegistry = mgr->getComponent<NpcRegistry>();
  }
  if (colliders.empty()) {
    for (Collider* c : self.getComponentsInChildren<Collider>(true)) colliders.emplace_back(c);
  }
}

// Links are resolved here and again in start, which picks up whatever could not be found yet. The
// position taken here is the post that standWatch walks back to, until an order moves it.
void NpcController::awake() {
  resolveLinks();
  if (NavMeshAgent* a = agent.get()) {
    // The agent turns it along its walk; turns on the spot are the controller's own, since
    // moving the object by code mid-walk would put the agent back to rest.
    a->updateRotation = true;
    a->angularSpeed = turnSpeed;
  }
  startPosition = transform().position();
  lookYaw_ = transform().eulerAngles().y;
}

void NpcController::start() {
  resolveLinks();
  if (!agent) Log::warningf("{}: NpcController needs a NavMeshAgent", gameObject().path());
  if (NpcRegistry* r = npcRegistry.get()) r->Register(*this);
  RestartBehaviour();
  Footsteps();
}

// The first enabling comes before start, which does the same work itself; the started() test keeps
// the routine and the footsteps from being launched twice.
void NpcController::onEnable() {
  // Woken again (a hit wakes a dormant character): pick up where the state says.
  if (started()) {
    if (NpcRegistry* r = npcRegistry.get()) r->Register(*this);
    RestartBehaviour();
    Footsteps();
  }
}

// Stopping all sequences ends the footsteps as well as the routine, which is why onEnable starts
// both again. The new generation also makes any routine that is still on the call stack leave at
// its next check.
void NpcController::onDisable() {
  stopAllSequences();
  routine_ = Routine::None;
  ++generation_;
}

// The character is taken off the registry only here; disabling it leaves it registered.
void NpcController::onDestroy() {
  if (NpcRegistry* r = npcRegistry.get()) r->Unregister(*this);
}

// The result is cached in playerObj, hence the const_cast. A tagged object with a CharacterMover
// wins, otherwise the first tagged one is taken. If none exists, null is stored and the next call
// searches again.
GameObject* NpcController::player() const {
  if (GameObject* p = playerObj.get()) return p;
  // The camera may carry the player's tag too; the player is the body that walks.
  GameObject* found = nullptr;
  for (GameObject* p : world().findAllWithTag("Player")) {
    if (p->getComponent<CharacterMover>()) {
      found = p;
      break;
    }
    if (!found) found = p;
  }
  const_cast<NpcController*>(this)->playerObj = found;
  return found;
}

float NpcController::distanceTo(const GameObject& other) const {
  return glm::distance(transform().position(), other.transform().position());
}

// With no player the distance is huge, so range tests read as out of reach without a separate null
// check.
float NpcController::distanceToPlayer() const {
  GameObject* p = player();
  return p ? distanceTo(*p) : 1e9f;
}

// An agent that is missing, disabled or on an inactive object comes back as null, so callers need
// just one test before using it.
NavMeshAgent* NpcController::liveAgent() const {
  NavMeshAgent* a = agent.get();
  return a && a->isActiveAndEnabled() ? a : nullptr;
}

// --- routines ---

bool NpcController::replaced(uint32_t generation) const { return generation != generation_; }

// The order of the tests is the priority: a follow or move order outranks a hunt, a hunt outranks
// the patrol, and standing watch is what remains. A character told to follow therefore goes on
// following even with a target set.
void NpcController::RestartBehaviour() {
  if (!isActiveAndEnabled()) return;
  if (followPlayer || orderedMove) {
    startRoutine(Routine::Follow);
  } else if (hunting && target) {
    startRoutine(Routine::Chase);
  } else if (waypointGroup && waypointGroup->count() > 0) {
    startRoutine(Routine::Patrol);
  } else {
    startRoutine(Routine::StandWatch);
  }
}

void NpcController::startRoutine(Routine r) {
  // Chase and Shoot count as one engagement, so switching between them does not repeat the alert.
  // With alertCooldown 8 and an alert at 20, a new chase stays silent until 28.
  const bool takingUpChase = (r == Routine::Chase || r == Routine::Shoot) && routine_ != Routine::Chase &&
                             routine_ != Routine::Shoot;
  if (takingUpChase && alertFx && Time::time() - lastAlert_ >= alertCooldown) {
    lastAlert_ = Time::time();
    playVoice(alertFx);
  }
  // The number has to change before the new sequence starts, because that sequence takes its own
  // copy and an older one must already compare as replaced.
  ++generation_;
  stopSequence(routineHandle_);
  if (NavMeshAgent* a = liveAgent()) a->resume();
  // The stuck counters and facing belong to the old routine; left over, they could trigger a
  // replan or a turn on the spot in the new one.
  stuckTime_ = 0;
  replans_ = 0;
  faceTarget_ = false;
  routine_ = r;
  const uint32_t gen = generation_;
  SequenceHandle h;
  switch (r) {
    case Routine::StandWatch: h = startSequence(standWatch(gen)); break;
    case Routine::Patrol: h = startSequence(patrol(gen)); break;
    case Routine::Chase: h = startSequence(chase(gen)); break;
    case Routine::Shoot: h = startSequence(shoot(gen)); break;
    case Routine::Follow: h = startSequence(follow(gen)); break;
    case Routine::Hold:
    case Routine::None: break;
  }
  // Its first step may already have handed over to another routine, which is then the one.
  if (!replaced(gen)) routineHandle_ = h;
}

// Stands the character still for a time, then runs the callback. Going through generation_ like
// startRoutine means that any routine started meanwhile cancels the callback.
void NpcController::holdThen(float seconds, std::function<void()> after) {
  ++generation_;
  stopSequence(routineHandle_);
  stopAgent();
  routine_ = Routine::Hold;
  const uint32_t gen = generation_;
  SequenceHandle h = startSequence(hold(gen, seconds, std::move(after)));
  if (!replaced(gen)) routineHandle_ = h;
}

// routine_ is cleared before the callback so that it can start a routine of its own. If it starts
// none, update finds nothing running and keeps the agent stopped.
Sequence NpcController::hold(uint32_t gen, float seconds, std::function<void()> after) {
  co_await wait(seconds);
  if (replaced(gen)) co_return;
  routine_ = Routine::None;
  if (after) after();
}

// The step hook may itself switch routines, so the generation is tested both before and after it.
// On false the calling coroutine must return without touching any state.
bool NpcController::beginStep(Routine r, uint32_t gen) {
  if (replaced(gen)) return false;
  routineStepStarted(r);
  return !replaced(gen);
}

Sequence NpcController::standWatch(uint32_t gen) {
  for (;;) {
    if (!beginStep(Routine::StandWatch, gen)) co_return;
    CheckSight();
    // CheckSight calls hooks that can replace this routine; carrying on would let two routines
    // steer the same agent.
    if (replaced(gen)) co_return;
    if (hunting && target) {
      startRoutine(Routine::Chase);
      co_return;
    }
    // Walks back after a chase has drawn the character away. Once within waypointArriveDistance
    // the leftover path is dropped, so it does not shuffle about its post.
    if (glm::distance(transform().position(), startPosition) > waypointArriveDistance) {
      walkTo(startPosition, walkSpeed * patrolSpeedFactor);
    } else if (NavMeshAgent* a = liveAgent(); a && a->hasPath()) {
      a->resetPath();
    }
    co_await wait(kStepSeconds);
  }
}

void NpcController::headForWaypoint(int index) {
  NpcWaypointGroup* group = waypointGroup.get();
  if (!group || group->count() == 0) return;
  waypoint_ = index;
  walkTo(group->point(index), walkSpeed * patrolSpeedFactor);
}

Sequence NpcController::patrol(uint32_t gen) {
  {
    // Resume the route at the waypoint nearest to where the character stands.
    NpcWaypointGroup* group = waypointGroup.get();
    // A waypoint index that is still valid is kept, so a patrol broken off by a chase goes on to
    // the same waypoint; the nearest one is looked up only when the index is out of range.
    // RestartBehaviour has already made sure the group exists and is not empty.
    if (waypoint_ < 0 || waypoint_ >= group->count()) waypoint_ = group->nearest(transform().position());
    headForWaypoint(waypoint_);
  }
  for (;;) {
    if (!beginStep(Routine::Patrol, gen)) co_return;
    CheckSight();
    if (replaced(gen)) co_return;
    if (hunting && target) {
      startRoutine(Routine::Chase);
      co_return;
    }
    NpcWaypointGroup* group = waypointGroup.get();
    // The group is read afresh at each step, since it can be removed or emptied during the wait.
    if (!group || group->count() == 0) {
      startRoutine(Routine::StandWatch);
      co_return;
    }
    const Vec3 goal = group->point(waypoint_);
    Vec3 flat = goal - transform().position();
    // Height is ignored, so a waypoint placed above or below the character's origin can still be
    // reached.
    flat.y = 0;
    if (glm::length(flat) <= waypointArriveDistance) {
      if (waypointPause > 0) {
        if (NavMeshAgent* a = liveAgent()) a->resetPath();
        co_await wait(waypointPause);
        // The pause may last long enough for a noise or an order to start another routine, so the
        // generation is checked again before walking on.
        if (replaced(gen)) co_return;
      }
      headForWaypoint(group->next(waypoint_, waypointDirection_));
    } else {
      walkTo(goal, walkSpeed * patrolSpeedFactor);
    }
    co_await wait(kStepSeconds);
  }
}

// Pursues the target and strikes when it is near. Losing sight does not end the chase: it goes on
// towards the target's current position for as long as hunting and target hold. Ranged attackers
// are handed over to shoot once they can strike.
Sequence NpcController::chase(uint32_t gen) {
  for (;;) {
    if (!beginStep(Routine::Chase, gen)) co_return;
    CheckSight();
    if (replaced(gen)) co_return;
    GameObject* t = target.get();
    if (!hunting || !t) {
      RestartBehaviour();
      co_return;
    }
    const float dist = distanceTo(*t);
    // A true result ends this coroutine without choosing another, so chaseStep must have started
    // something itself or the character is left standing.
    if (chaseStep(dist) || replaced(gen)) co_return;
    NpcAttack* attack = npcAttack.get();
    // Only the player or another NpcController is ever struck. Any other target, such as the
    // source of a noise, is just walked up to.
    const bool canStrike = attack && attack->isActiveAndEnabled() && targetVisible &&
                           (t == player() || t->getComponent<NpcController>()) &&
                           dist <= attack->range;
    if (canStrike && !attack->melee) {
      startRoutine(Routine::Shoot);
      co_return;
    }
    if (canStrike) {
      if (NavMeshAgent* a = liveAgent()) a->resetPath();
      faceTarget_ = true;
      // Attack refuses until its interval has passed, so the pose and attackFinished change only
      // when a blow really falls. attackAnimUntil_ then keeps update from fading back to idle or
      // walk too early.
      if (attack->Attack(*t)) {
        attackFinished = false;
        attackAnimUntil_ = Time::time() + attack->attackDuration;
        if (Animation* an = anim.get(); an && an->has(attackAnim)) an->crossFade(attackAnim, 0.1f);
      }
    } else {
      faceTarget_ = false;
      // Closes in to striking distance of a character, right up to anything else.
      const bool character = t == player() || t->getComponent<NpcController>();
      // Stopping at 0.6 of the range leaves a margin: with range 2 the walk ends about 1.2 away,
      // so a small step back by the target does not at once put it out of reach.
      const float stopAt = character && attack ? attack->range * 0.6f : 0.0f;
      if (NavMeshAgent* a = liveAgent()) a->stoppingDistance = stopAt;
      walkTo(t->transform().position(), walkSpeed);
    }
    co_await wait(kStepSeconds);
  }
}

// Stands and fires while the target is visible and in range. When either fails, RestartBehaviour
// normally leads back to chase, which closes in until a shot is possible again.
Sequence NpcController::shoot(uint32_t gen) {
  for (;;) {
    if (!beginStep(Routine::Shoot, gen)) co_return;
    CheckSight();
    if (replaced(gen)) co_return;
    GameObject* t = target.get();
    NpcAttack* attack = npcAttack.get();
    if (!hunting || !t || !attack || !targetVisible || distanceTo(*t) > attack->range) {
      RestartBehaviour();
      co_return;
    }
    if (NavMeshAgent* a = liveAgent()) a->resetPath();
    faceTarget_ = true;
    if (attack->Attack(*t)) {
      attackFinished = false;
      attackAnimUntil_ = Time::time() + attack->attackDuration;
      if (Animation* an = anim.get(); an && an->has(attackAnim)) an->crossFade(attackAnim, 0.1f);
    }
    co_await wait(kStepSeconds);
  }
}

// Serves both orders, with following the player tested first. With followDistance 4 the character
// rests within 4, walks beyond that and moves at 1.5 times walkSpeed beyond 12.
Sequence NpcController::follow(uint32_t gen) {
  for (;;) {
    if (!beginStep(Routine::Follow, gen)) co_return;
    GameObject* p = player();
    if (followPlayer && p) {
      const float dist = distanceTo(*p);
      if (dist > followDistance) {
        // Keeps up: runs when the player has got well ahead.
        walkTo(p->transform().position(), dist > followDistance * 3 ? walkSpeed * 1.5f : walkSpeed);
      } else if (NavMeshAgent* a = liveAgent(); a && a->hasPath()) {
        a->resetPath();
      }
    } else if (orderedMove) {
      Vec3 flat = orderedPoint - transform().position();
      flat.y = 0;
      if (glm::length(flat) <= waypointArriveDistance) {
        orderedMove = false;
        // The ordered point becomes the new post; otherwise standWatch would walk the character
        // straight back to the old one.
        startPosition = transform().position();
        RestartBehaviour();
        co_return;
      }
      walkTo(orderedPoint, walkSpeed);
    } else {
      RestartBehaviour();
      co_return;
    }
    co_await wait(kStepSeconds);
  }
}

// --- senses ---

void NpcController::CheckSight() {
  // A spawned character takes in nothing during its first second.
  if (spawned && Time::time() - spawnTime < 1.0) return;
  const uint32_t gen = generation_;
  // beforeSightCast can veto the look or change the routine, and in both cases the target and the
  // sight flags stay as they were.
  if (!beforeSightCast() || replaced(gen)) return;
  if (!target && hostile() && huntPlayer) target = player();
  castSight();
  afterSightCast();
}

// Seeing the target starts the hunt. A blocked view leaves hunting alone, so losing sight clears
// targetVisible but does not call off the pursuit.
void NpcController::afterSightCast() {
  if (!sightBlocked) {
    targetVisible = true;
    hunting = true;
  }
}

// Works out sightBlocked from cheap tests to the costly one: target present, distance, view cone,
// then ray. Each failure also clears targetVisible; a clear view is turned into targetVisible by
// afterSightCast.
void NpcController::castSight() {
  GameObject* t = target.get();
  if (!t || !t->activeInHierarchy()) {
    sightBlocked = true;
    targetVisible = false;
    return;
  }
  const bool character = t == player() || t->getComponent<NpcController>();
  const Vec3 eye = transform().position() + kUp * eyeHeight;
  const Vec3 aim = t->transform().position() + kUp * (character ? targetEyeHeight : 0.1f);
  const Vec3 to = aim - eye;
  const float dist = glm::length(to);
  if (dist > attackRange) {
    sightBlocked = true;
    targetVisible = false;
    return;
  }
  // Eye and aim point coincide, so there is no direction to divide out and the view counts as
  // clear.
  if (dist < 1e-4f) {
    sightBlocked = false;
    return;
  }
  const Vec3 dir = to / dist;
  // The cone is tested on the ground plane, so a target higher or lower is not lost for its
  // height.
  Vec3 flatDir{dir.x, 0, dir.z};
  Vec3 fwd = transform().forward();
  fwd.y = 0;
  playerIsBehind = false;
  if (glm::length(flatDir) > 1e-4f && glm::length(fwd) > 1e-4f) {
    const float cosine = glm::dot(glm::normalize(flatDir), glm::normalize(fwd));
    // Comparing cosines avoids an acos: a fieldOfView of 90 allows 45 degrees to each side, so the
    // cosine must be at least about 0.707. Within closeSenseRange a target outside the cone still
    // goes on to the ray test.
    const bool inCone = cosine >= std::cos(glm::radians(fieldOfView * 0.5f));
    if (t == player()) playerIsBehind = cosine < 0;
    if (!inCone && dist > closeSenseRange) {
      sightBlocked = true;
      targetVisible = false;
      return;
    }
  }
  // The first thing the ray meets that is neither this character nor the target's own parts
  // decides.
  auto hits = Physics::raycastAll(eye, dir, dist, sightMask);
  // The loop below relies on nearest first, or a wall behind the target could be taken as blocking
  // it. With no hits at all the view stays clear.
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  sightBlocked = false;
  for (const RaycastHit& h : hits) {
    if (!h.transform) continue;
    if (h.transform == &transform() || h.transform->isChildOf(transform())) continue;
    if (h.transform == &t->transform() || h.transform->isChildOf(t->transform())) break;
    sightBlocked = true;
    break;
  }
  if (sightBlocked) targetVisible = false;
}

// Turns a noise into a target without needing sight. A null source is taken to mean the player.
void NpcController::HearNoise(const Vec3& position, GameObject* source) {
  if (!isActiveAndEnabled() || !hostile()) return;
  if (glm::distance(position, transform().position()) > hearingRange) return;
  if (!mayHear(position, source)) return;
  GameObject* heard = source ? source : player();
  if (!heard) return;
  heardPlayer = heard == player();
  target = heard;
  hunting = true;
  // Chase and Shoot read target at every step and pick up the new one unaided, while a Hold is
  // left to run out. The other routines are restarted so that the hunt can be chosen.
  if (routine_ != Routine::Chase && routine_ != Routine::Shoot && routine_ != Routine::Hold) RestartBehaviour();
}

// --- commands ---

void NpcController::FollowOrStay() {
  // Only members of faction 1 that have followOnUse set obey.
  if (factionNumber != 1 || !followOnUse) return;
  lastOrderTime = static_cast<float>(Time::time());
  orderedMove = false;
  cancelRotation = false;
  if (attackFinished && !turning) TurnTowardsPlayer(10.0f, 2.0f);
  if (!followPlayer) {
    // The second clip is used about half the time and only if it is set; otherwise the first is
    // played.
    playVoice(world().random().value() <= 0.5f && followFx2 ? followFx2 : followFx1);
    followPlayer = true;
  } else {
    playVoice(world().random().value() <= 0.5f && stayFx2 ? stayFx2 : stayFx1);
    followPlayer = false;
    // Told to stay, the character takes this spot as its post, so standWatch does not send it back
    // to where it began.
    startPosition = transform().position();
  }
  RestartBehaviour();
}

void NpcController::MoveTo(const Vec3& point) {
  // follow tests followPlayer before orderedMove, so an earlier follow order has to be cleared or
  // the point would be ignored.
  followPlayer = false;
  orderedMove = true;
  orderedPoint = point;
  RestartBehaviour();
}

// Only records the request; update does the turning, and only while the character is nearly still.
// The speed is a rate of closing the remaining angle, not degrees per second.
void NpcController::TurnTowardsPlayer(float speed, float seconds) {
  turnRate_ = speed;
  turnUntil_ = Time::time() + seconds;
  turning = true;
}

void NpcController::playVoice(const std::shared_ptr<AudioClip>& clip) {
  AudioSource* src = voiceSource.get();
  if (!clip || !src) return;
  src->setPitch(world().random().range(0.94f, 1.0f));
  src->spatialBlend = 1.0f;
  src->playOneShot(clip);
}

// Footsteps end here along with the routine, so bringing the character back takes both
// RestartBehaviour and Footsteps.
void NpcController::Freeze() {
  stopAllSequences();
  ++generation_;
  routine_ = Routine::None;
  stopAgent();
}

// The routine and its path are kept; update merely holds the agent's speed at zero until the time
// is up.
void NpcController::pauseWalking(float seconds) { pauseUntil_ = Time::time() + seconds; }

void NpcController::stopAgent() {
  // update copies moveSpeed_ to the agent each frame, so clearing only the agent's own speed would
  // not last.
  moveSpeed_ = 0;
  if (NavMeshAgent* a = liveAgent()) {
    a->speed = 0;
    a->stop();
  }
}

void NpcController::walkTo(const Vec3& point, float speed) {
  NavMeshAgent* a = liveAgent();
  moveSpeed_ = speed;
  if (!a) return;
  // chase sets its own stopping distance just before calling this; the other routines must not
  // inherit it, or they would halt short of their goal.
  if (routine_ != Routine::Chase) a->stoppingDistance = 0;
  a->resume();
  // Re-sending the same goal every step would restart the path; only a moved goal is sent.
  if (!a->hasPath() || glm::distance2(a->destination(), point) > 0.04f) a->setDestination(point);
}

// Any earlier loop is stopped first, so repeated calls never give doubled steps.
void NpcController::Footsteps() {
  stopSequence(footstepHandle_);
  if (isActiveAndEnabled()) footstepHandle_ = startSequence(footsteps());
}

Sequence NpcController::footsteps() {
  for (;;) {
    NavMeshAgent* a = liveAgent();
    const float v = a ? glm::length(a->velocity()) : 0.0f;
    if (v >= 0.3f && !ambientFx.empty() && Time::time() >= nextAmbient_) {
      Random& r = world().random();
      // While nextAmbient_ is still zero only the time is set, so no ambient sound plays the
      // moment the character first moves. With ambientInterval 10 the next one follows after 7 to
      // 13 seconds.
      if (nextAmbient_ > 0) playVoice(ambientFx[static_cast<size_t>(r.range(0, static_cast<int>(ambientFx.size())))]);
      nextAmbient_ = Time::time() + ambientInterval * r.range(0.7f, 1.3f);
    }
    if (v < 0.3f || footstepFx.empty()) {
      co_await wait(0.1);
      continue;
    }
    if (AudioSource* src = footstepSource.get()) {
      const auto& clip = footstepFx[static_cast<size_t>(world().random().range(0, static_cast<int>(footstepFx.size())))];
      if (clip) src->playOneShot(clip, footstepVolume);
    }
    // The pause is the time one step takes: a stepLength of 1.5 at speed 3 gives 0.5 seconds. The
    // clamp keeps very fast or slow walks between 0.2 and 1 second.
    co_await wait(std::clamp(stepLength / v, 0.2f, 1.0f));
  }
}

void NpcController::onTriggerEnter(Collider& other) {
  if (isActiveAndEnabled()) triggerEntered(other);
}

// --- frame ---

void NpcController::faceTowards(const Vec3& point, float dt, float degreesPerSecond) {
  Vec3 d = point - transform().position();
  d.y = 0;
  if (glm::length(d) < 1e-3f) return;
  const float want = yawOf(d);
  const float delta = deltaAngle(lookYaw_, want);
  const float step = degreesPerSecond * dt;
  lookYaw_ += std::clamp(delta, -step, step);
}

void NpcController::update() {
  // The hook runs before anything is read, so a routine it starts or stops already counts in this
  // frame.
  everyFrame();
  const float dt = Time::deltaTime();
  NavMeshAgent* a = liveAgent();
  const bool acting = routineHandle_.running();
  if (a) {
    const bool paused = Time::time() < pauseUntil_;
    if (!acting && !a->isStopped()) a->stop();
    a->speed = acting && !paused ? moveSpeed_ : 0.0f;
  }
  if (!acting) return;  // frozen: pose and facing stay as they were left

  if (attackFinished == false && Time::time() >= attackAnimUntil_) attackFinished = true;
  const Vec3 v = a ? a->velocity() : Vec3(0);
  const float speed = glm::length(Vec3(v.x, 0, v.z));
  GameObject* p = player();
  if (a) a->angularSpeed = turnSpeed;
  const float yawNow = transform().eulerAngles().y;
  // While walking the agent does the turning, so the yaw is read back each frame; a stale value
  // would snap the character round when it stops.
  lookYaw_ = yawNow;
  // Ending the turn when there is no player is also what makes the use of p below valid.
  if (turning && (Time::time() >= turnUntil_ || !p)) turning = false;
  if (speed < 0.2f) {
    if (turning) {
      Vec3 d = p->transform().position() - transform().position();
      d.y = 0;
      if (glm::length(d) > 1e-3f) {
        const float delta = deltaAngle(lookYaw_, yawOf(d));
        // Closes a share of the remaining angle each frame: rate 10 at 0.02 seconds covers 20
        // percent, so the turn eases out. The cap at 1 prevents overshoot on a long frame.
        lookYaw_ += delta * std::min(1.0f, turnRate_ * dt);
      }
    } else if (faceTarget_ && target && !cancelRotation) {
      faceTowards(target->transform().position(), dt, turnSpeed);
    }
    // Writing the transform disturbs the agent, so it is done only for a real change.
    if (std::abs(deltaAngle(yawNow, lookYaw_)) > 0.01f) transform().setEulerAngles({0, lookYaw_, 0});
  }
  if (Time::time() >= attackAnimUntil_) animate(speed);
  watchForStuck(dt);
}

// Picks idle below 0.15, run above runThreshold if that clip exists, and walk otherwise. With
// useAnimator set, only the speed parameter is passed on and the clip logic is skipped.
void NpcController::animate(float speed) {
  if (useAnimator) {
    if (Animator* an = animator.get()) an->setFloat("speed", speed);
    return;
  }
  Animation* an = anim.get();
  if (!an) return;
  const std::string& want = speed < 0.15f ? idleAnim : speed > runThreshold && an->has(runAnim) ? runAnim : walkAnim;
  if (!an->has(want)) return;
  // The cross-fade is started only on a change or when the clip has stopped; restarting it each
  // frame would hold the pose at its beginning.
  if (playingAnim_ != want || !an->isPlaying(want)) {
    an->crossFade(want, 0.25f);
    playingAnim_ = want;
  }
  // Feet keep pace with the ground: the clip's rate follows the walking speed.
  if (AnimationState* s = an->state(want)) {
    // want is a reference to one of the members, so comparing addresses tells which was chosen
    // even if two names are equal. With walkAnimSpeed 1.5 a speed of 3 plays the walk at double
    // rate; the divisors must not be zero.
    if (&want == &walkAnim) s->setSpeed(std::clamp(speed / walkAnimSpeed, 0.5f, 2.5f));
    else if (&want == &runAnim) s->setSpeed(std::clamp(speed / runAnimSpeed, 0.5f, 2.0f));
    else s->setSpeed(1.0f);
  }
}

// Measures progress from stuckFrom_ and replans after 0.8 seconds spent within 0.3 of it.
void NpcController::watchForStuck(float dt) {
  NavMeshAgent* a = liveAgent();
  if (!a || a->isStopped() || !a->hasPath() || a->pathPending() || moveSpeed_ <= 0 ||
      a->remainingDistance() <= std::max(waypointArriveDistance, a->stoppingDistance) + 0.1f) {
    // replans_ is left as it is here: a fresh plan can pass through this branch while its path is
    // pending, and clearing the count would keep it from ever reaching three.
    stuckTime_ = 0;
    stuckFrom_ = transform().position();
    return;
  }
  stuckTime_ += dt;
  if (glm::distance(transform().position(), stuckFrom_) > 0.3f) {
    stuckTime_ = 0;
    replans_ = 0;
    stuckFrom_ = transform().position();
    return;
  }
  if (stuckTime_ < 0.8f) return;
  // No headway for a while (a corner, another agent in a doorway): plan afresh, and on a
  // patrol give up this waypoint if that does not help.
  stuckTime_ = 0;
  stuckFrom_ = transform().position();
  ++replans_;
  // Read before resetPath so that the same goal can be sent again.
  const Vec3 goal = a->destination();
  // The third stall in a row, after roughly 2.4 seconds without headway, skips to the next
  // waypoint. Other routines have no substitute goal and keep replanning to the same one.
  if (replans_ >= 3 && routine_ == Routine::Patrol && waypointGroup) {
    replans_ = 0;
    headForWaypoint(waypointGroup->next(waypoint_, waypointDirection_));
    return;
  }
  a->resetPath();
  a->setDestination(goal);
}

}  // namespace ah

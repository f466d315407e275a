/*
 * Bends the base NPC controller to the player's state through its overridden hooks. Reset requests
 * are copied from the player before a sight cast and served later, when a routine step starts with
 * the player out of sight. A hunt begins from an unblocked sight or a noise marker, and ends in a
 * capture, a timed hold or a dropped target. The hooks share the inherited target, hunting and
 * targetVisible, so a rule that gives up a hunt must leave these consistent before it calls
 * RestartBehaviour. Companion orders and doors stay apart from this and reach other components by
 * field or method name.
 */
#include "game/opponents/GameNpcController.h"

#include <nlohmann/json.hpp>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/opponents/NpcRulesPlayer.h"
#include "kits/fps/NpcWaypointGroup.h"

namespace ah {

AH_REFLECT(GameNpcController) {
  t.field(AH_FIELD(newspaper));
  t.field(AH_FIELD(kidobj));
  t.field(AH_FIELD(reset1));
  t.field(AH_FIELD(reset2));
  t.field(AH_FIELD(jokeFx));
  t.field(AH_FIELD(jokeFx2));
  t.field(AH_FIELD(jokeActivate));
  t.field(AH_FIELD(jokePlaying));
  t.field(AH_FIELD(jokeCount));
  t.field(AH_FIELD(captures));
  t.method("FollowOrStay", &GameNpcController::FollowOrStay);
}

namespace {

// Scene links to components that live with other teams' code are reached by what they offer
// (a field, an operation), so the rules need none of their headers.
Component* componentWith(GameObject& obj, std::string_view field, std::string_view method) {
  // An empty field or method name skips that test, and the first live component that passes wins.
  // Null means nothing on the object offers what was asked for.
  for (const auto& c : obj.components()) {
    if (!c->alive()) continue;
    const TypeInfo& type = c->typeInfo();
    if (!field.empty() && !type.field(field)) continue;
    if (!method.empty() && !type.methods.contains(std::string(method))) continue;
    return c.get();
  }
  return nullptr;
}

// Lets a single field be read as JSON outside a scene save: object links come out as null and
// deferred links are dropped, so only plain values can be relied on.
class ValueContext final : public SerialContext {
 public:
  void deferLink(const Json&, const std::string&, const TypeInfo*, std::function<void(Object*)>) override {}
  void writeLink(const Object*, Json& out) override { out = nullptr; }
};

Json fieldValue(const Component& c, std::string_view name) {
  ValueContext ctx;
  return readField(c, name, ctx);
}

float clipLength(const std::shared_ptr<AudioClip>& clip) { return clip ? static_cast<float>(clip->length()) : 0.0f; }

}  // namespace

NpcRulesPlayer* GameNpcController::playerRules() const {
  GameObject* p = player();
  return p ? p->getComponent<NpcRulesPlayer>() : nullptr;
}

void GameNpcController::onEnable() {
  NpcController::onEnable();
  if (GameObject* paper = newspaper.get()) world().destroy(*paper);
  // Puts the last joke far enough back that none counts as playing at time 0: with a 4 s clip this
  // is -8, so the joke ended at -4.
  jokePlaying = -2.0f * clipLength(jokeFx);
}

// --- per frame ---

void GameNpcController::everyFrame() {
  if (kid) return;  // the kid keeps its own speed
  // The mode is read again on each call, so a changed preference takes effect without a restart. A
  // value outside 0 to 4 leaves walkSpeed as it was.
  const int mode = prefs().getInt("mode");
  switch (mode) {
    case 0:
    case 4: walkSpeed = 2.0f; break;
    case 1: walkSpeed = 3.0f; break;
    case 2: walkSpeed = 4.0f; break;
    case 3: walkSpeed = 5.0f; break;
    default: break;
  }
  // Child 3 is the view that capture() switches on, so the scene must keep the child order. The
  // count is tested first because characters with fewer children have no such view.
  if (mode == 3 && transform().childCount() > 3) {
    if (Camera* cam = transform().child(3)->gameObject().getComponentInChildren<Camera>(true)) {
      cam->backgroundColor = Color{0, 0, 0, 1};
    }
  }
}

// --- follow or stay ---

bool GameNpcController::jokeIsPlaying() const {
  // Measured with jokeFx's length even when jokeFx2 was the clip picked.
  return jokeFx && Time::time() <= jokePlaying + clipLength(jokeFx);
}

void GameNpcController::playOneOf(const std::shared_ptr<AudioClip>& first, const std::shared_ptr<AudioClip>& second) {
  const bool pickSecond = world().random().value() <= 0.5f;
  // Each pick falls back to the other clip, so one assigned clip is enough. With both null
  // playVoice would get null, which the callers here prevent by testing first.
  const auto& clip = pickSecond ? (second ? second : first) : (first ? first : second);
  playVoice(clip);
}

void GameNpcController::callCompanion(const char* operation) {
  GameObject* companion = kidobj.get();
  if (!companion) return;
  if (Component* big = componentWith(*companion, "", operation)) invokeMethod(*big, operation);
}

void GameNpcController::FollowOrStay() {
  const float now = static_cast<float>(Time::time());
  // Orders closer than 0.5 s to the last accepted one are ignored: of uses at 10.0, 10.3 and 10.6
  // s, the first and third toggle following and the second does not.
  if ((factionNumber == 1 || kid) && followOnUse && now - lastOrderTime > 0.5f) {
    cancelRotation = false;
    orderedMove = false;
    lastOrderTime = now;
    if (attackFinished && !turning) TurnTowardsPlayer(10.0f, 2.0f);
    if (!followPlayer) {
      // A running joke silences the follow or stay line, but the order itself still goes through.
      if ((followFx1 || followFx2) && !jokeIsPlaying()) playOneOf(followFx1, followFx2);
      followPlayer = true;
      callCompanion("bigfollow");
    } else {
      if ((stayFx1 || stayFx2) && !jokeIsPlaying()) playOneOf(stayFx1, stayFx2);
      followPlayer = false;
      // The spot where the companion is told to wait becomes its new start position.
      startPosition = transform().position();
      callCompanion("bigwait");
    }
    RestartBehaviour();
  }
  // Counts rapid uses apart from the order above, so uses too quick to toggle following still
  // count. With jokeActivate at 3, the fourth use with gaps under 0.5 s plays a joke. A use after
  // a longer gap only clears the count and is not counted itself.
  if (jokeFx && factionNumber == 1 && followOnUse) {
    if (jokeCount == 0) lastTalkTime = now;
    if (now >= lastTalkTime + 0.5f) {
      jokeCount = 0;
    } else {
      lastTalkTime = now;
      ++jokeCount;
      if (jokeCount > jokeActivate) {
        playOneOf(jokeFx, jokeFx2 ? jokeFx2 : jokeFx);
        jokePlaying = now;
        jokeCount = 0;
      }
    }
  }
}

// --- doors ---

void GameNpcController::triggerEntered(Collider& other) {
  if (kid || !other.gameObject().compareTag("Door")) return;
  Component* door = componentWith(other.gameObject(), "Opened", "OpenDoor");
  if (!door) return;
  const Json opened = fieldValue(*door, "Opened");
  const Json keys = fieldValue(*door, "keySystem");
  const bool keyed = keys.is_object() && keys.value("enabled", false);
  const bool unlocked = keys.is_object() && keys.value("isUnlock", false);
  // Opens only a door that reports itself closed. One without an enabled key system opens freely;
  // one with it must be unlocked already, so a locked door is left alone.
  if (opened.is_boolean() && !opened.get<bool>() && (!keyed || unlocked)) {
    invokeMethod(*door, "OpenDoor");
    Log::info("touchDOOR");
    // Gives the leaf a moment to swing clear before walking on through.
    pauseWalking(0.6f);
  }
}

// --- sight ---

bool GameNpcController::mayHear(const Vec3&, GameObject*) {
  if (kid) return false;
  NpcRulesPlayer* p = playerRules();
  return !(p && p->outschool());
}

bool GameNpcController::beforeSightCast() {
  NpcRulesPlayer* p = playerRules();
  if (!p) return true;
  // Requests are copied before any early return below, so one made while the player is outside the
  // school is kept until a routine step can serve it.
  if (p->reset1vorrick()) {
    reset1 = true;
    Log::info("reset1");
  }
  if (p->reset2vorrick()) {
    reset2 = true;
    Log::info("reset2");
  }
  if (p->outschool()) return false;
  if (GameObject* t = target.get()) {
    NpcController* other = t->getComponent<NpcController>();
    // A target whose controller is disabled or whose object is inactive is dropped along with
    // everything remembered about it, or the hunt would go on after something no longer in play.
    if ((other && !other->enabled()) || !t->activeInHierarchy()) {
      target = nullptr;
      hunting = false;
      targetNpc = nullptr;
      targetVisible = false;
      heardPlayer = false;
      return false;
    }
  }
  const float dist = distanceToPlayer();
  if (hostile() && hunting) {
    // A hunt beyond attackRange survives only while a noise marker exists; without one it is
    // abandoned here.
    if (dist > attackRange && !p->noiseTarget()) {
      Log::info("RETURN2");
      target = nullptr;
      hunting = false;
      RestartBehaviour();
      return false;
    }
    // Within 10 units of an unconcealed player the marker is given up for the player himself. It
    // is cleared so that later steps are not drawn back to it.
    if (dist < 10.0f && p->noiseTarget() && !p->concealed() && !kid) {
      Log::info("RETURNPLAYER");
      p->setNoiseTarget(nullptr);
      hunting = true;
      target = player();
      RestartBehaviour();
      return false;
    }
  }
  // Capture comes last, so the hunt rules above can return first. It needs no running hunt, only
  // an unblocked sight of an unconcealed player under 3 units away.
  if (captures && hostile() && dist < 3.0f && !sightBlocked && !p->concealed() && !kid) {
    capture(*p);
    return false;
  }
  return true;
}

void GameNpcController::afterSightCast() {
  if (kid) return;
  NpcRulesPlayer* p = playerRules();
  // Without player rules there is no concealment to test, so an unblocked sight alone starts the
  // hunt.
  if (!sightBlocked && !(p && p->concealed())) {
    targetVisible = true;
    hunting = true;
  }
}

void GameNpcController::capture(NpcRulesPlayer& p) {
  Freeze();
  if (GameObject* cam = p.weaponCameraObj()) cam->setActive(false);
  if (Animation* a = anim.get()) a->crossFade("shoot", 0.3f);
  if (transform().childCount() > 3) transform().child(3)->gameObject().setActive(true);
  if (GameObject* panel = p.lose()) panel->setActive(true);
  Log::info("touchPLAYER");
}

// --- routines ---

void GameNpcController::serveReset(NpcRulesPlayer& p, Transform* place, NpcWaypointGroup* route) {
  // Requests are cleared on the player first, or the next beforeSightCast would copy the same one
  // again.
  p.clearResetRequests();
  hunting = false;
  stopAllSequences();
  NavMeshAgent* a = agent.get();
  // The agent is off while the position is set, so the move is a jump and not something it has to
  // steer. A null place or route keeps the current one.
  if (a) a->setEnabled(false);
  if (place) transform().setPosition(place->position());
  if (route) waypointGroup = route;
  if (a) a->setEnabled(true);
  // Must follow stopAllSequences, which would otherwise end any sequence these two calls start.
  RestartBehaviour();
  Footsteps();
}

void GameNpcController::routineStepStarted(Routine r) {
  NpcRulesPlayer* p = playerRules();
  if (!p) return;
  // Resets wait until the target is out of sight. If both are pending, reset1 is served now and
  // reset2 stays set for a later step.
  if (!targetVisible && !kid) {
    if (reset1) {
      // Lowered before serving, so a routine step begun by the restart cannot serve the same reset
      // twice.
      reset1 = false;
      serveReset(*p, p->resetpos1(), p->waypointGroup1());
      return;
    }
    if (reset2) {
      reset2 = false;
      serveReset(*p, p->resetpos2(), p->waypointGroup2());
      return;
    }
  }
  // Only an idle patrol takes up a noise marker; a hunt already running keeps its target.
  if (r == Routine::Patrol && !hunting && !kid) {
    if (GameObject* marker = p->noiseTarget()) {
      Log::info("object");
      target = marker;
      hunting = true;
      RestartBehaviour();
    }
  }
}

bool GameNpcController::chaseStep(float dist) {
  NpcRulesPlayer* p = playerRules();
  if (!p) return false;
  // This distance is to the target, which may be a noise marker. Setting touchkey makes the rule
  // fire once until something clears it. True tells the caller that a hold has taken over the
  // chase.
  if (dist < 1.0f && !p->touchkey()) {
    Log::info("return");
    p->setTouchKey(true);
    target = nullptr;
    hunting = false;
    p->setNoiseTarget(nullptr);
    holdThen(3.0f, [this] { RestartBehaviour(); });
    return true;
  }
  // The hiding rules measure to the player (he is found concealed near by), so a noise marker
  // still draws the monster while he hides somewhere else.
  const float toPlayer = distanceToPlayer();
  // He was seen going into hiding: the monster forgets him and the marker, then waits 5 s.
  // targetVisible drops too, so a repeat falls to the rule below.
  if (toPlayer < 3.0f && p->concealed() && targetVisible) {
    Log::info("returnhidden");
    targetVisible = false;
    hunting = false;
    target = nullptr;
    p->setNoiseTarget(nullptr);
    holdThen(5.0f, [this] { RestartBehaviour(); });
    return true;
  }
  // Concealed but not seen: target and marker are kept, so a later patrol step can take the marker
  // up again.
  if (toPlayer < 3.0f && p->concealed()) {
    Log::info("returnhidden2");
    hunting = false;
    const float before = toPlayer;
    holdThen(5.0f, [this, before] {
      NpcRulesPlayer* pl = playerRules();
      // Uses the distance from when the hold began, but looks the player up afresh since 5 s have
      // passed. With touchkey set, 2.5 units means no restart, while 1.5 restarts.
      if (before >= 2.0f && pl && pl->touchkey()) return;  // stays where it gave up
      RestartBehaviour();
    });
    return true;
  }
  return false;
}

}  // namespace ah

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Animation;
class Animator;
class AudioSource;
class Collider;
class NavMeshAgent;
class NpcAttack;
class NpcRegistry;
class NpcSpawner;
class NpcWaypointGroup;

// Drives a non-player character: patrols its waypoint group or stands watch, looks (line of
// sight within a field of view and its attack range) and listens (gunshots, noises) for its
// target, chases it over the navigation mesh, attacks it through its NPC attack, and follows the
// player on command when friendly.
//
// Each routine (standing watch, patrolling, chasing, shooting, following) is a timed sequence
// that steps every 0.3 s; RestartBehaviour picks the one that fits the state. The agent walks
// only while a routine runs: stopping all sequences leaves the character standing, in whatever
// pose was last played.
//
// Games add their rules through the protected hooks; the kit itself knows nothing of them.
class NpcController : public Behaviour {
  AH_COMPONENT(NpcController, Behaviour)

 public:
  enum class Routine { None, StandWatch, Patrol, Chase, Shoot, Follow, Hold };
  static constexpr float kStepSeconds = 0.3f;

  // Movement.
  float walkSpeed = 3.0f;           // chasing and following
  float patrolSpeedFactor = 1.0f;   // patrols at walkSpeed times this
  float turnSpeed = 300.0f;         // degrees a second towards where it walks or looks
  float waypointArriveDistance = 0.6f;
  float waypointPause = 0.0f;       // seconds stood at each waypoint
  float followDistance = 2.0f;      // a follower stops this close to the player
  float walkAnimSpeed = 1.5f;       // metres a second the walk clip shows at speed 1
  float runAnimSpeed = 4.0f;
  float runThreshold = 3.2f;        // faster than this plays the run clip
  std::string idleAnim = "idle";
  std::string walkAnim = "walk";
  std::string runAnim = "run";
  std::string attackAnim = "attack";

  // Senses.
  float eyeHeight = 1.6f;
  float targetEyeHeight = 1.5f;
  float fieldOfView = 140.0f;   // degrees, whole cone
  float attackRange = 20.0f;    // sight reaches this far; a chase beyond it is given up
  float closeSenseRange = 1.2f; // noticed within this whatever the facing
  float hearingRange = 25.0f;
  int sightMask = -1 & ~(1 << 2);

  // Sides and state.
  int factionNumber = 2;  // 1 is friendly to the player
  bool playerAttacked = false;
  bool huntPlayer = true;  // a hostile character looks for the player by itself
  bool ignoreFriendlyFire = false;
  bool damaged = false;
  bool followOnUse = false;
  bool followPlayer = false;
  bool orderedMove = false;
  bool cancelRotation = false;
  bool attackFinished = true;
  bool turning = false;
  bool hunting = false;
  bool targetVisible = false;
  bool heardPlayer = false;
  bool sightBlocked = true;
  bool playerIsBehind = false;
  bool spawned = false;
  bool mech = false;  // a machine: no pain reactions
  bool kid = false;   // the small child the player leads out
  float lastOrderTime = -10.0f;
  float lastTalkTime = 0.0f;
  float attackedTime = -10.0f;
  double spawnTime = -1e9;
  Vec3 startPosition{0};
  Vec3 orderedPoint{0};

  // Links (found on the object or by name when left empty).
  Ref<GameObject> target;
  Ref<NpcController> targetNpc;
  Ref<GameObject> playerObj;
  Ref<NavMeshAgent> agent;
  Ref<Animation> anim;
  Ref<Animator> animator;
  bool useAnimator = false;
  Ref<NpcWaypointGroup> waypointGroup;
  Ref<NpcAttack> npcAttack;
  Ref<NpcSpawner> spawner;
  Ref<NpcRegistry> npcRegistry;
  Ref<AudioSource> voiceSource;
  Ref<AudioSource> footstepSource;
  std::vector<Ref<Collider>> colliders;

  // Voice and steps.
  std::shared_ptr<AudioClip> followFx1, followFx2, stayFx1, stayFx2;
  std::vector<std::shared_ptr<AudioClip>> footstepFx;
  // Heard when it takes up a chase (at most once per alertCooldown), and now and then while it
  // walks about (breathing, muttering).
  std::shared_ptr<AudioClip> alertFx;
  float alertCooldown = 8.0f;
  std::vector<std::shared_ptr<AudioClip>> ambientFx;
  float ambientInterval = 6.0f;
  float stepLength = 0.7f;  // metres between footsteps
  float footstepVolume = 0.8f;

  // --- operations ---
  // The player's use on a friendly character: follow, or stay where it is.
  virtual void FollowOrStay();
  // Stops the routine running now and starts the one the state asks for.
  void RestartBehaviour();
  // Turns towards the player for `seconds`, closing `speed` x the angle a second.
  void TurnTowardsPlayer(float speed, float seconds);
  void Footsteps();
  // An ordered walk to a point (the registry's move-followers order).
  void MoveTo(const Vec3& point);
  // A sound at `position` that a hostile character within hearing range comes to check;
  // `source` becomes its target (the player when empty).
  void HearNoise(const Vec3& position, GameObject* source = nullptr);
  // One look: the game's additions, then the cast towards the target.
  void CheckSight();
  // Stops everything it does: sequences, the agent's walk.
  void Freeze();

  Routine routine() const { return routine_; }
  bool hostile() const { return factionNumber != 1 || playerAttacked; }
  int currentWaypoint() const { return waypoint_; }
  GameObject* player() const;
  float distanceTo(const GameObject& other) const;
  float distanceToPlayer() const;

  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;

 protected:
  // Hooks for the game's rules. Each may restart the behaviour or stop sequences; the kit
  // notices and leaves the routine that called it.
  // Start of every sight check; false ends the check before the cast.
  virtual bool beforeSightCast() { return true; }
  // After the cast (sightBlocked is fresh). The default sees what is not blocked.
  virtual void afterSightCast();
  // Start of each routine step.
  virtual void routineStepStarted(Routine) {}
  // Each chase step while hunting, before the walk; true when the rules took the step over.
  virtual bool chaseStep(float /*distanceToTarget*/) { return false; }
  virtual void triggerEntered(Collider&) {}
  virtual void everyFrame() {}
  // False makes the character deaf to this noise.
  virtual bool mayHear(const Vec3&, GameObject*) { return true; }

  // Stands still (speed 0, agent stopped) for `seconds`, then runs `after` (nothing: the
  // routine has ended). Replaces the running routine.
  void holdThen(float seconds, std::function<void()> after);
  // True once the routine that started with `generation` has been replaced or stopped.
  bool replaced(uint32_t generation) const;
  void stopAgent();
  // Holds the agent still for `seconds` without leaving the routine (a door swinging open).
  void pauseWalking(float seconds);
  void playVoice(const std::shared_ptr<AudioClip>& clip);

 private:
  Sequence standWatch(uint32_t gen);
  Sequence patrol(uint32_t gen);
  Sequence chase(uint32_t gen);
  Sequence shoot(uint32_t gen);
  Sequence follow(uint32_t gen);
  Sequence hold(uint32_t gen, float seconds, std::function<void()> after);
  Sequence footsteps();
  bool beginStep(Routine r, uint32_t gen);
  void startRoutine(Routine r);
  void castSight();
  void walkTo(const Vec3& point, float speed);
  void faceTowards(const Vec3& point, float dt, float degreesPerSecond);
  void animate(float speed);
  void watchForStuck(float dt);
  void headForWaypoint(int index);
  void resolveLinks();
  NavMeshAgent* liveAgent() const;

  Routine routine_ = Routine::None;
  SequenceHandle routineHandle_;
  SequenceHandle footstepHandle_;
  uint32_t generation_ = 0;
  float moveSpeed_ = 0;
  int waypoint_ = -1;
  int waypointDirection_ = 1;
  double turnUntil_ = 0;
  float turnRate_ = 0;
  std::string playingAnim_;
  float lookYaw_ = 0;
  bool faceTarget_ = false;
  // Stuck watch: where it stood and how long it has made no headway.
  Vec3 stuckFrom_{0};
  float stuckTime_ = 0;
  int replans_ = 0;
  double attackAnimUntil_ = 0;
  double pauseUntil_ = 0;
  double lastAlert_ = -1e9;
  double nextAmbient_ = 0;
};

}  // namespace ah

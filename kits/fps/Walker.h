#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/RaycastHit.h"
#include "kits/fps/Footsteps.h"
#include "kits/fps/PlayerHooks.h"

namespace ah {

class Collider;

// Which kind of volume a trigger is to the walker: put it on a trigger collider.
class WalkerVolume : public Behaviour {
  AH_COMPONENT(WalkerVolume, Behaviour)

 public:
  enum class Kind { Water, Ladder };
  Kind kind = Kind::Water;
  // Water only: the surface height above the volume's object, metres; the head below it is
  // under water.
  float surfaceHeight = 0.0f;
};
inline constexpr std::array<const char*, 2> enumNames(WalkerVolume::Kind) { return {"Water", "Ladder"}; }

// The player's legs: a CharacterMover capsule moved from two inputs, with sprint, crouch, prone,
// jump, fall damage, ladders and water. Movement runs every frame (so the view is smooth at any frame
// rate); the ground check and the ground tag rule run every physics step.
class Walker : public Behaviour {
  AH_COMPONENT(Walker, Behaviour)

 public:
  // --- links ---
  Ref<CharacterMover> capsule;      // empty: the mover on this object
  Ref<Footsteps> footsteps;         // empty: the one on this object or its children
  Ref<GameObject> crouchedStateObj; // active only while crouched or prone
  Ref<GameObject> standingStateObj; // active only while standing

  // --- inputs, written by the input controller or the game ---
  float inputX = 0.0f;  // sideways, -1..1
  float inputY = 0.0f;  // forward, -1..1
  bool sprintHeld = false;
  bool cancelSprint = false;  // ends a sprint; the walker clears it
  float speedMultiplier = 1.0f;
  bool holdingObject = false;
  bool hideWeapon = false;

  // --- movement settings ---
  float walkSpeed = 4.0f;
  float sprintSpeed = 7.0f;
  float crouchSpeed = 2.0f;
  float proneSpeed = 0.9f;        // a crawl
  float backwardFactor = 0.8f;
  float acceleration = 30.0f;     // m/s² towards the wished velocity on ground
  float airControl = 0.3f;        // share of that acceleration in the air
  float jumpSpeed = 5.0f;
  float gravity = 20.0f;
  float standingHeight = 1.8f;
  float crouchHeight = 1.0f;
  float proneHeight = 0.7f;       // the capsule never gets shorter than its width
  float crouchSeconds = 0.25f;    // time to lower or raise the capsule
  float playerHeightMod = 0.0f;   // added to the use ray's reach
  bool canRun = true;
  bool canCrouch = true;
  bool canProne = true;
  bool canJump = true;

  // --- falls ---
  float fallDamageThreshold = 4.0f;  // metres fallen before it hurts
  float fallDamageMultiplier = 5.0f; // damage per metre
  // --- water and ladders ---
  float swimSpeed = 3.0f;
  float climbSpeed = 3.0f;
  float breathSeconds = 12.0f;    // under water before drowning starts
  float drownDamage = 10.0f;
  float drownInterval = 1.0f;     // seconds between two drowning hits

  // --- state (read by the game) ---
  bool crouched = false;
  bool prone = false;
  bool sprinting = false;
  bool proneMoving = false;  // prone and trying to crawl this frame
  bool grounded = false;
  bool jumping = false;
  bool climbing = false;
  bool inWater = false;
  bool swimming = false;
  bool holdingBreath = false;
  bool drowning = false;
  double sprintStopTime = -100.0;  // game time the last sprint ended
  std::string groundTag;           // tag of what the capsule stood on at the last physics step
  RaycastHit groundHit;
  std::shared_ptr<AudioClip> landingSound;  // the landing sound to play next
  float lastFallDistance = 0.0f;

  // Presses, kept until a movement step uses them.
  void Jump() { jumpQueued_ = true; }
  void ToggleCrouch() { crouchQueued_ = true; }
  // Crouches (true) or stands (false, refused under a ceiling). True when the state is as asked.
  bool SetCrouched(bool on);
  // Goes prone, from any stance. Rising from prone goes back to standing (the prone press) or
  // to a crouch (the crouch press), each refused where that height does not fit.
  void ToggleProne() { proneQueued_ = true; }
  bool SetProne(bool on);
  // Places the walker at a point with no fall and no carried velocity.
  void Teleport(Vec3 position);
  Vec3 velocity() const { return velocity_; }
  float currentHeight() const;
  // Seconds of breath left under water.
  float breathLeft() const { return breath_; }

  // One movement step of `dt` seconds; update() calls it with the frame time.
  void step(float dt);
  // The ground check and ground tag rule; fixedUpdate() calls it.
  void groundCheck();

  // The table row for a ground tag.
  static GroundSurface surfaceFor(const std::string& tag);

  void awake() override;
  void start() override;
  void onEnable() override;
  void update() override;
  void fixedUpdate() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

 protected:
  // The game's ground tag rule; the default tells every GroundTagListener on this object.
  virtual void onGroundSurface(GroundSurface surface, const std::string& tag);
  // The walker hurts the player through the player's damage receiver.
  virtual void hurt(float damage);

 private:
  CharacterMover* mover() const;
  Footsteps* steps() const;
  void applyCrouchObjects();
  bool heightFits(float h) const;
  float stanceHeight() const;
  void land(float fallDistance);
  void updateWater(float dt);

  Vec3 velocity_{0.0f};
  float fallStartY_ = 0.0f;
  bool wasGrounded_ = true;
  bool jumpQueued_ = false;
  bool crouchQueued_ = false;
  bool proneQueued_ = false;
  float heightNow_ = 0.0f;   // the capsule height being eased towards its goal
  float stepDistance_ = 0.0f;
  float breath_ = 0.0f;
  float drownTimer_ = 0.0f;
  Ref<Collider> water_, ladder_;
  float waterSurfaceY_ = 0.0f;
};

}  // namespace ah

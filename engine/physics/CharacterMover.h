#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/RaycastHit.h"

namespace ah {

// Which parts of the capsule touched something during the last move.
enum CollisionFlags : int {
  kCollidedNone = 0,
  kCollidedSides = 1,
  kCollidedAbove = 2,
  kCollidedBelow = 4
};

// An upright capsule moved by code: it sweeps and slides along static and kinematic geometry,
// climbs steps up to stepOffset, refuses slopes steeper than slopeLimit and pushes dynamic
// bodies it walks into. To the rest of physics it is a kinematic collider: it enters triggers
// and rays hit it. Gravity and jumps come from the caller's displacement.
class CharacterMover : public Collider {
  AH_COMPONENT(CharacterMover, Collider)

 public:
  // Moves by `displacement` as far as the world allows; returns the CollisionFlags.
  int move(Vec3 displacement);
  // Walks at `speed` (metres per second, horizontal) for this frame with gravity added.
  int simpleMove(Vec3 speed);

  bool isGrounded() const { return grounded_; }
  int collisionFlags() const { return flags_; }
  // Actual velocity of the last move.
  Vec3 velocity() const { return velocity_; }
  // What the capsule stands on, found by sweeping it down by up to maxDistance.
  bool groundHit(RaycastHit& hit, float maxDistance = 0.2f);
  // Changes the height keeping the feet in place. Growing is refused (false) under a ceiling.
  bool setHeight(float h);

  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  float stepOffset = 0.3f;
  float slopeLimit = 45.0f;  // degrees
  float skinWidth = 0.02f;
  // Speed a dynamic body is pushed up to when walked into.
  float pushPower = 2.0f;

 protected:
  std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;
  bool isMover() const override { return true; }

 private:
  enum class Mode { Horizontal, Up, Down, StepDown };
  struct SweepHit {
    float fraction = 1;
    Vec3 point{0};
    Vec3 normal{0};
    Collider* collider = nullptr;
  };
  void writeHeight(float h);
  Vec3 worldCenter() const;
  bool sweep(const Vec3& from, const Vec3& to, SweepHit& hit);
  Vec3 slide(Vec3 p, Vec3 displacement, Mode mode, int& flags, SweepHit* last = nullptr);
  Vec3 moveHorizontal(Vec3 p, Vec3 displacement, bool canStep, int& flags);
  Vec3 recover(Vec3 p);
  void push(const SweepHit& hit, const Vec3& direction);
  bool walkable(const Vec3& n) const;
  float scaledRadius() const;
  float scaledHalfHeight() const;

  float radius_ = 0.5f;
  float height_ = 2.0f;
  bool grounded_ = false;
  int flags_ = 0;
  Vec3 velocity_{0};
  float verticalSpeed_ = 0;
};

}  // namespace ah

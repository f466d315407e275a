#pragma once

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/navigation/NavCrowd.h"

namespace ah {

class NavigationSystem;

// Walks its object over the scene's navigation mesh. The object stands at the agent's place
// on the mesh raised by baseOffset. Fields may be written every frame (a walk speed set from
// the character's mood): changes reach the crowd once, in the navigation step.
//
// While disabled the agent leaves the crowd and its object stays put; enabled again it joins
// at the object's position with no destination. Moving the object by code (with
// updatePosition on) takes the agent along to the nearest mesh point.
class NavMeshAgent : public Behaviour {
  AH_COMPONENT(NavMeshAgent, Behaviour)

 public:
  float speed = 3.5f;
  float acceleration = 8.0f;
  float angularSpeed = 120.0f;  // degrees a second: turns the object towards its velocity
  float stoppingDistance = 0.0f;
  float baseOffset = 0.0f;
  float radius = 0.4f;
  float height = 1.8f;
  bool autoBraking = true;
  bool updatePosition = true;
  bool updateRotation = true;

  ~NavMeshAgent() override;

  // Heads for the mesh point nearest `target`; false when the agent is off the mesh or no
  // mesh lies near the target.
  bool setDestination(const Vec3& target);
  // The destination set last, or the agent's position when it has none.
  Vec3 destination() const;
  // Forgets the destination; the agent brakes to a halt.
  void resetPath();
  // Moves the agent (and its object) to the mesh point nearest `position` without walking.
  bool warp(const Vec3& position);
  // Stopped agents halt at once but keep their destination for resume.
  bool isStopped() const { return stopped_; }
  void setStopped(bool stopped);
  void stop() { setStopped(true); }
  void resume() { setStopped(false); }

  bool pathPending() const;
  // Along the path: 0 without a destination, infinity when no path was found.
  float remainingDistance() const;
  bool hasPath() const;
  Vec3 velocity() const;
  bool isOnNavMesh() const;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavigationSystem;
  NavAgentParams params() const;
  NavCrowd* crowd() const;
  // Settles fields into the crowd and follows code moves of the object, before the step.
  void push(NavCrowd& crowd);
  // Places the object where the agent now stands, after the step.
  void pull(NavCrowd& crowd, float dt);

  NavigationSystem* system_ = nullptr;
  NavAgentId id_;
  NavAgentParams pushed_;
  std::uint64_t placedVersion_ = 0;
  // The object's stamp and the mesh at the last failed placement (0: none failed).
  std::uint64_t failedVersion_ = 0;
  std::uint64_t failedMesh_ = 0;
  bool stopped_ = false;
};

}  // namespace ah

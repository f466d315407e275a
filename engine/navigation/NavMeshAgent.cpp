/*
 * Ties a scene object to one agent in the navigation crowd. Requests go through crowd(), which
 * first asks the navigation system to place the agent, so they give a plain fallback answer while
 * it is off the mesh. push carries changed fields and code moves of the object into the crowd, and
 * pull writes the crowd's position and heading back to the object. They share placedVersion_, the
 * transform stamp that tells the agent's own writes from moves made by other code.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"

namespace ah {

AH_REFLECT(NavMeshAgent) {
  t.field(AH_FIELD(speed));
  t.field(AH_FIELD(acceleration));
  t.field(AH_FIELD(angularSpeed));
  t.field(AH_FIELD(stoppingDistance));
  t.field(AH_FIELD(baseOffset));
  t.field(AH_FIELD(radius));
  t.field(AH_FIELD(height));
  t.field(AH_FIELD(autoBraking));
  t.field(AH_FIELD(updatePosition));
  t.field(AH_FIELD(updateRotation));
  // A property rather than a field, so that a write runs setStopped and reaches the crowd.
  t.property<bool>("isStopped", &NavMeshAgent::isStopped, &NavMeshAgent::setStopped);
  t.method("SetDestination", &NavMeshAgent::setDestination);
  t.method("Warp", &NavMeshAgent::warp);
  t.method("ResetPath", &NavMeshAgent::resetPath);
  t.method("Stop", &NavMeshAgent::stop);
  t.method("Resume", &NavMeshAgent::resume);
}

NavMeshAgent::~NavMeshAgent() {
  // A world torn down destroys components without onDisable.
  if (system_) system_->dismiss(*this);
}

void NavMeshAgent::onEnable() {
  world().system<NavigationSystem>().enlist(*this);
}

void NavMeshAgent::onDisable() {
  if (system_) system_->dismiss(*this);
}

NavAgentParams NavMeshAgent::params() const {
  NavAgentParams p;
  p.radius = radius;
  p.height = height;
  p.maxSpeed = speed;
  p.maxAcceleration = acceleration;
  p.stoppingDistance = stoppingDistance;
  p.autoBraking = autoBraking;
  return p;
}

// Placement is tried on demand, so even a const query may place the agent; hence the const_cast.
NavCrowd* NavMeshAgent::crowd() const {
  if (!system_ || !system_->place(const_cast<NavMeshAgent&>(*this))) return nullptr;
  return system_->crowd();
}

bool NavMeshAgent::setDestination(const Vec3& target) {
  NavCrowd* c = crowd();
  return c && c->setDestination(id_, target);
}

Vec3 NavMeshAgent::destination() const {
  NavCrowd* c = crowd();
  if (!c) return transform().position() - kUp * baseOffset;
  return c->destination(id_).value_or(c->position(id_));
}

void NavMeshAgent::resetPath() {
  if (NavCrowd* c = crowd()) c->clearDestination(id_);
}

bool NavMeshAgent::warp(const Vec3& position) {
  NavCrowd* c = crowd();
  if (!c || !c->warp(id_, position)) return false;
  if (updatePosition) {
    // Reads the place back from the crowd, since the agent lands on the mesh and not exactly at
    // the requested point.
    transform().setPosition(c->position(id_) + kUp * baseOffset);
    placedVersion_ = transform().version();
  }
  return true;
}

// Goes to system_ directly and not through crowd(), so setting the flag never starts a placement.
void NavMeshAgent::setStopped(bool stopped) {
  stopped_ = stopped;
  // Off the mesh, the flag waits for the agent to be placed.
  if (!system_ || !id_.valid() || !system_->crowd()) return;
  if (stopped) {
    system_->crowd()->stop(id_);
  } else {
    system_->crowd()->resume(id_);
  }
}

bool NavMeshAgent::pathPending() const {
  NavCrowd* c = crowd();
  return c && c->pathPending(id_);
}

float NavMeshAgent::remainingDistance() const {
  NavCrowd* c = crowd();
  return c ? c->remainingDistance(id_) : 0.0f;
}

bool NavMeshAgent::hasPath() const {
  NavCrowd* c = crowd();
  return c && c->pathStatus(id_) != NavPathStatus::None;
}

Vec3 NavMeshAgent::velocity() const {
  NavCrowd* c = crowd();
  return c ? c->velocity(id_) : Vec3(0.0f);
}

bool NavMeshAgent::isOnNavMesh() const {
  return crowd() != nullptr;
}

void NavMeshAgent::push(NavCrowd& c) {
  const NavAgentParams wanted = params();
  if (wanted.radius != pushed_.radius || wanted.height != pushed_.height ||
      wanted.maxAcceleration != pushed_.maxAcceleration ||
      wanted.stoppingDistance != pushed_.stoppingDistance ||
      wanted.autoBraking != pushed_.autoBraking) {
    // Takes the whole set, maxSpeed included, so setMaxSpeed is needed only when the speed alone
    // changed.
    c.setParams(id_, wanted);
  } else if (wanted.maxSpeed != pushed_.maxSpeed) {
    c.setMaxSpeed(id_, wanted.maxSpeed);
  }
  pushed_ = wanted;
  if (updatePosition && transform().version() != placedVersion_) {
    c.warp(id_, transform().position() - kUp * baseOffset);
    placedVersion_ = transform().version();
  }
}

void NavMeshAgent::pull(NavCrowd& c, float dt) {
  if (!updatePosition) return;
  Transform& t = transform();
  const Vec3 at = c.position(id_) + kUp * baseOffset;
  if (at != t.position()) t.setPosition(at);
  const Vec3 v = c.velocity(id_);
  // The limit is on the squared speed: 1e-4 stands for 0.01 units a second, too slow to give a
  // steady heading.
  if (updateRotation && dt > 0.0f && v.x * v.x + v.z * v.z > 1e-4f) {
    // Yaw only, at most angularSpeed this frame, the short way round.
    const Vec3 f = t.forward();
    const float current = glm::degrees(std::atan2(f.x, f.z));
    const float wanted = glm::degrees(std::atan2(v.x, v.z));
    // From 170 to -170 degrees the raw difference is -340, which remainder turns into 20. At 120
    // degrees a second and dt 0.1 the clamp then allows 12.
    const float delta = std::remainder(wanted - current, 360.0f);
    const float turn = std::clamp(delta, -angularSpeed * dt, angularSpeed * dt);
    if (turn != 0.0f) t.setRotation(glm::angleAxis(glm::radians(current + turn), kUp));
  }
  // Stamped after both writes; otherwise the next push would take them for a move by other code
  // and warp the agent.
  placedVersion_ = t.version();
}

}  // namespace ah

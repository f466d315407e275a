#include "engine/navigation/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/navigation/NavFlags.h"

namespace ah {

static_assert(std::is_same_v<dtPolyRef, unsigned int>, "NavCrowd::nearest returns 32-bit polygon ids");

namespace {

// Below this the agent counts as arrived even with no stopping distance: the crowd slows an
// agent in proportion to the distance left, so it would otherwise creep for ever.
constexpr float kArriveDistance = 0.05f;
// A destination that moved less than this (a chased target) stretches the current path
// instead of planning a new one; a full plan still follows every kReplanInterval.
constexpr float kStretchDistance = 1.0f;
constexpr float kReplanInterval = 1.0f;
constexpr int kMaxStraightCorners = 256;
constexpr int kQueryNodes = 512;
// Each agent looks for a straighter path (a raycast up to its optimisation range) every this
// many frames, in turn, rather than every frame; a shortcut is taken a few frames later.
constexpr std::size_t kShortcutFrames = 4;

dtCrowdAgentParams toDetour(const NavAgentParams& p) {
  dtCrowdAgentParams d{};
  d.radius = p.radius;
  d.height = p.height;
  d.maxAcceleration = p.maxAcceleration;
  d.maxSpeed = p.maxSpeed;
  // Neighbours within 6 radii (2.4 m for a person): Detour's sample range of 12 radii took in
  // four times the area, so in a dense crowd each agent weighed many more neighbours (and wall
  // segments) for avoidance, and the cost per agent grew with the crowd. Path shortcuts within 30.
  d.collisionQueryRange = p.radius * 6.0f;
  d.pathOptimizationRange = p.radius * 30.0f;
  d.separationWeight = p.separationWeight;
  d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (p.avoidOthers) d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  if (p.separationWeight > 0.0f) d.updateFlags |= DT_CROWD_SEPARATION;
  d.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(p.avoidanceQuality, 0, 3));
  d.queryFilterType = 0;
  return d;
}

bool pending(const dtCrowdAgent& ag) {
  return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Path left through the corners the crowd steers by. Exact when they reach the path's end,
// otherwise a lower bound (the rest counted as a straight line).
float cornerDistance(const dtCrowdAgent& ag, bool& exact) {
  glm::vec3 at = glm::make_vec3(ag.npos);
  float total = 0.0f;
  for (int i = 0; i < ag.ncorners; ++i) {
    const glm::vec3 c = glm::make_vec3(&ag.cornerVerts[i * 3]);
    total += glm::distance(at, c);
    at = c;
  }
  exact = ag.ncorners == 0 || (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
  if (ag.ncorners == 0 || !exact) total += glm::distance(at, glm::make_vec3(ag.corridor.getTarget()));
  return total;
}

}  // namespace

void NavCrowd::CrowdFree::operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
void NavCrowd::QueryFree::operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }

NavCrowd::NavCrowd(std::unique_ptr<dtCrowd, CrowdFree> crowd, std::unique_ptr<dtNavMeshQuery, QueryFree> query,
                   int maxAgents)
    : crowd_(std::move(crowd)), query_(std::move(query)), slots_(static_cast<size_t>(maxAgents)) {}
NavCrowd::NavCrowd(NavCrowd&&) noexcept = default;
NavCrowd& NavCrowd::operator=(NavCrowd&&) noexcept = default;
NavCrowd::~NavCrowd() = default;

std::optional<NavCrowd> NavCrowd::create(const NavMesh& mesh, int maxAgents, float maxAgentRadius) {
  if (maxAgents <= 0 || !(maxAgentRadius > 0.0f)) {
    Log::errorf("Navigation crowd: {} agents of radius up to {} makes no crowd", maxAgents, maxAgentRadius);
    return std::nullopt;
  }
  std::unique_ptr<dtCrowd, CrowdFree> crowd(dtAllocCrowd());
  std::unique_ptr<dtNavMeshQuery, QueryFree> query(dtAllocNavMeshQuery());
  // Detour sizes its proximity grid's cells from the radius it is given (3 radii), so a
  // neighbour query over 6 radii visited 25 cells, and walked more crowded chains the denser
  // the crowd. Cells as wide as the query range (9 cells) give the same neighbours for a
  // third of the cost; the placement extents the radius also sets are put back below.
  if (!crowd || !crowd->init(maxAgents, maxAgentRadius * 2.0f, &mesh.detourMesh()) || !query ||
      dtStatusFailed(query->init(&mesh.detourMesh(), kQueryNodes))) {
    Log::errorf("Navigation crowd: cannot set up {} agents", maxAgents);
    return std::nullopt;
  }
  // The crowd's own member, readable only through a const getter.
  float* placement = const_cast<float*>(crowd->getQueryHalfExtents());
  placement[0] = placement[2] = maxAgentRadius * 2.0f;
  placement[1] = maxAgentRadius * 1.5f;
  dtQueryFilter* filter = crowd->getEditableFilter(0);
  filter->setIncludeFlags(nav::kPolyWalk);
  filter->setExcludeFlags(nav::kPolyBlocked);

  // Four avoidance qualities, from few velocity samples to many (Detour's sample values).
  dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
  const std::array<std::array<unsigned char, 3>, 4> levels{{{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}}};
  for (size_t i = 0; i < levels.size(); ++i) {
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = levels[i][0];
    avoid.adaptiveRings = levels[i][1];
    avoid.adaptiveDepth = levels[i][2];
    crowd->setObstacleAvoidanceParams(static_cast<int>(i), &avoid);
  }
  return NavCrowd(std::move(crowd), std::move(query), maxAgents);
}

NavCrowd::Slot* NavCrowd::slot(NavAgentId id) {
  if (id.slot < 0 || id.slot >= static_cast<int>(slots_.size())) return nullptr;
  Slot& s = slots_[static_cast<size_t>(id.slot)];
  return s.used && s.generation == id.generation ? &s : nullptr;
}

const NavCrowd::Slot* NavCrowd::slot(NavAgentId id) const { return const_cast<NavCrowd*>(this)->slot(id); }

unsigned int NavCrowd::nearest(const glm::vec3& point, glm::vec3& onMesh) const {
  dtPolyRef ref = 0;
  query_->findNearestPoly(glm::value_ptr(point), glm::value_ptr(kNavSearchExtent), crowd_->getFilter(0), &ref,
                          glm::value_ptr(onMesh));
  return ref;
}

NavAgentId NavCrowd::addAgent(const glm::vec3& position, const NavAgentParams& params) {
  glm::vec3 onMesh;
  if (nearest(position, onMesh) == 0) {
    Log::warningf("Navigation crowd: no navigation mesh near ({}, {}, {}) to place an agent", position.x, position.y,
                  position.z);
    return {};
  }
  const dtCrowdAgentParams detourParams = toDetour(params);
  const int index = crowd_->addAgent(glm::value_ptr(onMesh), &detourParams);
  if (index < 0) {
    Log::warningf("Navigation crowd: full ({} agents)", slots_.size());
    return {};
  }
  Slot& s = slots_[static_cast<size_t>(index)];
  const std::uint32_t generation = s.generation + 1;
  s = Slot{};
  s.generation = generation;
  s.used = true;
  s.params = params;
  ++count_;
  return {index, generation};
}

void NavCrowd::removeAgent(NavAgentId id) {
  Slot* s = slot(id);
  if (!s) return;
  crowd_->removeAgent(id.slot);
  s->used = false;
  --count_;
}

bool NavCrowd::contains(NavAgentId id) const { return slot(id) != nullptr; }

int NavCrowd::agentCount() const { return count_; }

bool NavCrowd::steer(int index) {
  Slot& s = slots_[static_cast<size_t>(index)];
  glm::vec3 onMesh;
  const dtPolyRef ref = nearest(s.destination, onMesh);
  if (ref == 0) return false;
  dtCrowdAgent& ag = *crowd_->getEditableAgent(index);
  // Asking again while a long path is planned over several frames would start it over; the
  // new destination waits for it instead (see update).
  if (ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
      ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) {
    s.deferred = true;
    return true;
  }
  s.deferred = false;
  if (ag.targetState == DT_CROWDAGENT_TARGET_VALID && !ag.partial && s.sincePlanned < kReplanInterval &&
      dtVdist(ag.corridor.getTarget(), glm::value_ptr(onMesh)) < kStretchDistance &&
      ag.corridor.moveTargetPosition(glm::value_ptr(onMesh), query_.get(), crowd_->getFilter(0)) &&
      dtVdist2D(ag.corridor.getTarget(), glm::value_ptr(onMesh)) < 0.01f) {
    // Stretched all the way; the corridor keeps the old height, so set the end exactly.
    std::array<dtPolyRef, 256> path;
    const int count = std::min(ag.corridor.getPathCount(), static_cast<int>(path.size()));
    std::copy_n(ag.corridor.getPath(), count, path.begin());
    ag.corridor.setCorridor(glm::value_ptr(onMesh), path.data(), count);
    ag.targetRef = ref;
    std::copy_n(glm::value_ptr(onMesh), 3, ag.targetPos);
    return true;
  }
  // With a path already, plan as a replan: the crowd's quick search then keeps to the current
  // path while the rest is planned, instead of heading wherever its few iterations reached.
  const bool replan = ag.targetState == DT_CROWDAGENT_TARGET_VALID ||
                      (ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING && ag.targetReplan);
  if (!crowd_->requestMoveTarget(index, ref, glm::value_ptr(onMesh))) return false;
  ag.targetReplan = replan;
  s.sincePlanned = 0.0f;
  return true;
}

bool NavCrowd::setDestination(NavAgentId id, const glm::vec3& target) {
  ++changeStamp_;
  Slot* s = slot(id);
  if (!s) return false;
  glm::vec3 onMesh;
  if (nearest(target, onMesh) == 0) return false;
  const Slot before = *s;
  s->hasDestination = true;
  s->destination = onMesh;
  s->arrived = false;
  if (s->stopped) {
    s->remaining = glm::distance(position(id), onMesh);
    return true;
  }
  const dtCrowdAgent& ag = *crowd_->getAgent(id.slot);
  const bool active = before.hasDestination && !before.arrived && ag.targetState != DT_CROWDAGENT_TARGET_NONE &&
                      ag.targetState != DT_CROWDAGENT_TARGET_FAILED;
  if (active && glm::distance(onMesh, before.destination) < 1e-3f) return true;
  if (!steer(id.slot)) {
    *s = before;
    return false;
  }
  return true;
}

void NavCrowd::clearDestination(NavAgentId id) {
  ++changeStamp_;
  Slot* s = slot(id);
  if (!s) return;
  crowd_->resetMoveTarget(id.slot);
  s->hasDestination = false;
  s->deferred = false;
  s->arrived = false;
  s->remaining = 0.0f;
}

std::optional<glm::vec3> NavCrowd::destination(NavAgentId id) const {
  const Slot* s = slot(id);
  if (!s || !s->hasDestination) return std::nullopt;
  return s->destination;
}

void NavCrowd::halt(int index) {
  crowd_->resetMoveTarget(index);
  dtCrowdAgent* ag = crowd_->getEditableAgent(index);
  for (float* v : {ag->vel, ag->dvel, ag->nvel}) v[0] = v[1] = v[2] = 0.0f;
  ag->desiredSpeed = 0.0f;
  slots_[static_cast<size_t>(index)].deferred = false;
}

void NavCrowd::stop(NavAgentId id) {
  ++changeStamp_;
  Slot* s = slot(id);
  if (!s || s->stopped) return;
  if (s->hasDestination && !s->arrived) s->remaining = remainingDistance(id);
  s->stopped = true;
  halt(id.slot);
}

void NavCrowd::resume(NavAgentId id) {
  ++changeStamp_;
  Slot* s = slot(id);
  if (!s || !s->stopped) return;
  s->stopped = false;
  if (s->hasDestination && !s->arrived) steer(id.slot);
}

bool NavCrowd::isStopped(NavAgentId id) const {
  const Slot* s = slot(id);
  return s && s->stopped;
}

bool NavCrowd::warp(NavAgentId id, const glm::vec3& to) {
  ++changeStamp_;
  Slot* s = slot(id);
  if (!s) return false;
  glm::vec3 onMesh;
  const dtPolyRef ref = nearest(to, onMesh);
  if (ref == 0) return false;
  halt(id.slot);
  // What dtCrowd::addAgent does to a fresh agent, keeping its slot and parameters.
  dtCrowdAgent* ag = crowd_->getEditableAgent(id.slot);
  ag->corridor.reset(ref, glm::value_ptr(onMesh));
  ag->boundary.reset();
  ag->partial = false;
  ag->topologyOptTime = 0.0f;
  ag->targetReplanTime = 0.0f;
  ag->nneis = 0;
  ag->ncorners = 0;
  ag->disp[0] = ag->disp[1] = ag->disp[2] = 0.0f;
  std::copy_n(glm::value_ptr(onMesh), 3, ag->npos);
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  if (s->hasDestination && !s->arrived && !s->stopped) steer(id.slot);
  return true;
}

glm::vec3 NavCrowd::position(NavAgentId id) const {
  if (!slot(id)) return glm::vec3(0.0f);
  return glm::make_vec3(crowd_->getAgent(id.slot)->npos);
}

glm::vec3 NavCrowd::velocity(NavAgentId id) const {
  if (!slot(id)) return glm::vec3(0.0f);
  return glm::make_vec3(crowd_->getAgent(id.slot)->vel);
}

float NavCrowd::pathLeft(int index) const {
  const dtCrowdAgent& ag = *crowd_->getAgent(index);
  const dtPathCorridor& corridor = ag.corridor;
  std::array<float, kMaxStraightCorners * 3> corners;
  int count = 0;
  const glm::vec3 from = glm::make_vec3(corridor.getPos());
  const glm::vec3 target = glm::make_vec3(corridor.getTarget());
  query_->findStraightPath(corridor.getPos(), corridor.getTarget(), corridor.getPath(), corridor.getPathCount(),
                           corners.data(), nullptr, nullptr, &count, kMaxStraightCorners);
  if (count == 0) return glm::distance(from, target);
  float total = 0.0f;
  glm::vec3 at = from;
  for (int i = 0; i < count; ++i) {
    const glm::vec3 c = glm::make_vec3(&corners[static_cast<size_t>(i) * 3]);
    total += glm::distance(at, c);
    at = c;
  }
  // A path with more corners than the buffer: the rest as the crow flies.
  return total + glm::distance(at, target);
}

float NavCrowd::remainingDistance(NavAgentId id) const {
  const Slot* s = slot(id);
  if (!s || !s->hasDestination) return 0.0f;
  if (s->arrived || s->stopped) return s->remaining;
  const dtCrowdAgent& ag = *crowd_->getAgent(id.slot);
  if (ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
    if (s->leftStamp != changeStamp_) {
      s->left = pathLeft(id.slot);
      s->leftStamp = changeStamp_;
    }
    return s->left;
  }
  if (ag.targetState == DT_CROWDAGENT_TARGET_FAILED && !s->deferred) return std::numeric_limits<float>::infinity();
  return glm::distance(glm::make_vec3(ag.npos), s->destination);
}

bool NavCrowd::pathPending(NavAgentId id) const {
  const Slot* s = slot(id);
  return s && !s->stopped && (s->deferred || pending(*crowd_->getAgent(id.slot)));
}

NavPathStatus NavCrowd::pathStatus(NavAgentId id) const {
  const Slot* s = slot(id);
  if (!s || !s->hasDestination) return NavPathStatus::None;
  if (s->arrived) return s->arrivedStatus;
  const dtCrowdAgent& ag = *crowd_->getAgent(id.slot);
  if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return NavPathStatus::None;
  return ag.partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

bool NavCrowd::hasArrived(NavAgentId id) const {
  const Slot* s = slot(id);
  return s && s->arrived;
}

const NavAgentParams& NavCrowd::params(NavAgentId id) const {
  static const NavAgentParams none;
  const Slot* s = slot(id);
  return s ? s->params : none;
}

void NavCrowd::setParams(NavAgentId id, const NavAgentParams& params) {
  ++changeStamp_;
  Slot* s = slot(id);
  if (!s) return;
  s->params = params;
  const dtCrowdAgentParams detourParams = toDetour(params);
  crowd_->updateAgentParameters(id.slot, &detourParams);
}

void NavCrowd::setMaxSpeed(NavAgentId id, float speed) {
  Slot* s = slot(id);
  if (!s) return;
  s->params.maxSpeed = speed;
  crowd_->getEditableAgent(id.slot)->params.maxSpeed = speed;
}

void NavCrowd::update(float dt) {
  if (!(dt > 0.0f)) return;
  ++changeStamp_;
  ++frame_;
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (!s.used) continue;
    dtCrowdAgent& ag = *crowd_->getEditableAgent(static_cast<int>(i));
    if ((frame_ + i) % kShortcutFrames == 0) {
      ag.params.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    } else {
      ag.params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
    }
    if (!s.params.avoidOthers) continue;
    // Avoidance treats mesh edges as walls an agent may not close on within its radius, so a
    // destination at an edge (any point snapped onto the mesh) would never be reached. The last
    // stretch is walked straight; the crowd's collision pass still keeps agents apart.
    const bool nearEnd = ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) &&
                         dtVdist2DSqr(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]) <
                             4.0f * ag.params.radius * ag.params.radius;
    // Sampling velocities is the dearest step per agent, and with no neighbour to steer round
    // it only lands near the desired velocity (walls are kept by the mesh itself). Last frame's
    // neighbours are one frame stale: an agent entering the range is still metres away.
    const bool alone = ag.nneis == 0;
    if (nearEnd || alone) {
      ag.params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    } else {
      ag.params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    }
  }
  // The crowd slows every agent within two radii of its path's end; agents without braking
  // get a raised top speed there that cancels the slow-down, put back after the update.
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (!s.used || s.params.autoBraking || !s.hasDestination || s.stopped || s.arrived) continue;
    dtCrowdAgent& ag = *crowd_->getEditableAgent(static_cast<int>(i));
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) continue;
    const float slowDown = ag.params.radius * 2.0f;
    const float left = dtVdist2D(ag.npos, ag.corridor.getTarget());
    if (left < slowDown) ag.params.maxSpeed = s.params.maxSpeed * slowDown / std::max(left, 1e-3f);
  }
  crowd_->update(dt, nullptr);
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].used && !slots_[i].params.autoBraking) {
      crowd_->getEditableAgent(static_cast<int>(i))->params.maxSpeed = slots_[i].params.maxSpeed;
    }
  }

  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.used || !s.hasDestination || s.stopped || s.arrived) continue;
    const int index = static_cast<int>(i);
    s.sincePlanned += dt;
    const dtCrowdAgent& ag = *crowd_->getAgent(index);
    if (s.deferred) {
      if (!pending(ag)) steer(index);
      continue;
    }
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) continue;
    // Without braking the agent reaches its end at full speed: it arrives within one frame's
    // walk rather than overshooting and turning back.
    const float threshold = std::max({s.params.stoppingDistance, kArriveDistance,
                                      s.params.autoBraking ? 0.0f : s.params.maxSpeed * dt});
    bool exact = false;
    float left = cornerDistance(ag, exact);
    if (left > threshold) continue;
    if (!exact) {
      left = pathLeft(index);
      if (left > threshold) continue;
    }
    s.arrived = true;
    s.arrivedStatus = ag.partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    s.remaining = left;
    halt(index);
  }
}

}  // namespace ah

#include "engine/navigation/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>

#include <algorithm>
#include <array>
#include <cmath>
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
// In company (an agent with this many neighbours in range or more) the corners ahead are
// found again every kCornerFrames frames in turn, and at once when the path changes or the
// first corner is within kCornerReach radii, rather than every frame: that search is among the
// dearest steps per agent, and among neighbours the avoidance and pushing move each agent off
// any straight line anyway. An agent alone (a monster on its rounds) finds them every frame.
constexpr int kCrowded = 1;
constexpr std::size_t kCornerFrames = 4;
constexpr float kCornerReach = 2.0f;
// Detour's crowd figures, kept: a path's first polygons checked each frame, how long an agent
// whose path ends short of its target waits before planning again, how often (and how many
// agents a frame) a path's polygons are re-searched for a shorter run.
constexpr int kValidLookahead = 10;
constexpr float kTargetReplanDelay = 1.0f;
constexpr float kTopologyInterval = 0.5f;
// Overlapping neighbours are pushed apart by this share of their overlap, in this many passes.
constexpr float kCollisionResolve = 0.7f;
constexpr int kCollisionPasses = 4;
constexpr int kAvoidCircles = DT_CROWDAGENT_MAX_NEIGHBOURS;
constexpr int kAvoidSegments = 8;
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
void NavCrowd::AvoidanceFree::operator()(dtObstacleAvoidanceQuery* query) const {
  dtFreeObstacleAvoidanceQuery(query);
}

NavCrowd::NavCrowd(std::unique_ptr<dtCrowd, CrowdFree> crowd, std::unique_ptr<dtNavMeshQuery, QueryFree> query,
                   std::unique_ptr<dtObstacleAvoidanceQuery, AvoidanceFree> avoidance, int maxAgents)
    : crowd_(std::move(crowd)),
      query_(std::move(query)),
      avoidance_(std::move(avoidance)),
      slots_(static_cast<size_t>(maxAgents)) {
  agents_ = crowd_->getEditableAgent(0);
  active_.reserve(static_cast<size_t>(maxAgents));
}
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
  std::unique_ptr<dtObstacleAvoidanceQuery, AvoidanceFree> avoidance(dtAllocObstacleAvoidanceQuery());
  // Detour sizes its proximity grid's cells from the radius it is given (3 radii), so a
  // neighbour query over 6 radii visited 25 cells, and walked more crowded chains the denser
  // the crowd. Cells as wide as the query range (9 cells) give the same neighbours for a
  // third of the cost; the placement extents the radius also sets are put back below.
  if (!crowd || !crowd->init(maxAgents, maxAgentRadius * 2.0f, &mesh.detourMesh()) || !query ||
      dtStatusFailed(query->init(&mesh.detourMesh(), kQueryNodes)) || !avoidance ||
      !avoidance->init(kAvoidCircles, kAvoidSegments)) {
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
  NavCrowd made(std::move(crowd), std::move(query), std::move(avoidance), maxAgents);
  made.meshRevision_ = &mesh.revision();
  made.checkedRevision_ = mesh.revision();
  return made;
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

// The crowd keeps its agents in one array; reached directly, as Detour's accessor is a call
// into its library every time.
inline dtCrowdAgent& NavCrowd::agent(int index) { return agents_[index]; }

void NavCrowd::checkPaths(float dt) {
  const dtQueryFilter* filter = crowd_->getFilter(0);
  for (int i : active_) {
    dtCrowdAgent& ag = agent(i);
    if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
    ag.targetReplanTime += dt;
    bool replan = false;
    dtPolyRef at = ag.corridor.getFirstPoly();
    float atPos[3];
    dtVcopy(atPos, ag.npos);
    if (meshChanged_ && !query_->isValidPolyRef(at, filter)) {
      // Its polygon was closed under it: onto the nearest open one.
      at = 0;
      query_->findNearestPoly(ag.npos, crowd_->getQueryHalfExtents(), filter, &at, atPos);
      if (at == 0) {
        ag.corridor.reset(0, atPos);
        ag.partial = false;
        ag.boundary.reset();
        ag.state = DT_CROWDAGENT_STATE_INVALID;
        continue;
      }
      ag.corridor.fixPathStart(at, atPos);
      ag.boundary.reset();
      dtVcopy(ag.npos, atPos);
      replan = true;
    }
    if (ag.targetState == DT_CROWDAGENT_TARGET_NONE || ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) continue;
    if (ag.targetState != DT_CROWDAGENT_TARGET_FAILED) {
      if (meshChanged_ && !query_->isValidPolyRef(ag.targetRef, filter)) {
        float onMesh[3];
        dtVcopy(onMesh, ag.targetPos);
        ag.targetRef = 0;
        query_->findNearestPoly(ag.targetPos, crowd_->getQueryHalfExtents(), filter, &ag.targetRef, onMesh);
        dtVcopy(ag.targetPos, onMesh);
        replan = true;
      }
      if (ag.targetRef == 0) {
        ag.corridor.reset(at, atPos);
        ag.partial = false;
        ag.targetState = DT_CROWDAGENT_TARGET_NONE;
      }
    }
    if (!ag.corridor.isValid(kValidLookahead, query_.get(), filter)) replan = true;
    // The path ends short of the target (planned partly): look again after a while.
    if (ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.targetReplanTime > kTargetReplanDelay &&
        ag.corridor.getPathCount() < kValidLookahead && ag.corridor.getLastPoly() != ag.targetRef) {
      replan = true;
    }
    if (replan && ag.targetState != DT_CROWDAGENT_TARGET_NONE) {
      // The crowd's replanning request: keeps to the current path while the new one is found.
      ag.targetPathqRef = DT_PATHQ_INVALID;
      ag.targetReplan = true;
      ag.targetState = ag.targetRef ? DT_CROWDAGENT_TARGET_REQUESTING : DT_CROWDAGENT_TARGET_FAILED;
    }
  }
}

void NavCrowd::optimizeTopology(float dt) {
  // One agent a frame, the one waiting longest.
  dtCrowdAgent* due = nullptr;
  for (int i : active_) {
    dtCrowdAgent& ag = agent(i);
    if (ag.state != DT_CROWDAGENT_STATE_WALKING || ag.targetState == DT_CROWDAGENT_TARGET_NONE ||
        ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY || !(ag.params.updateFlags & DT_CROWD_OPTIMIZE_TOPO)) {
      continue;
    }
    ag.topologyOptTime += dt;
    if (ag.topologyOptTime >= kTopologyInterval && (!due || ag.topologyOptTime > due->topologyOptTime)) due = &ag;
  }
  if (!due) return;
  due->corridor.optimizePathTopology(query_.get(), crowd_->getFilter(0));
  due->topologyOptTime = 0.0f;
}

namespace {

// A cell coordinate from a position in cells, clamped to the grid (and safe from NaN).
int cellCoord(float at, int cells) {
  if (!(at > 0.0f)) return 0;
  if (at >= static_cast<float>(cells - 1)) return cells - 1;
  return static_cast<int>(at);
}

}  // namespace

void NavCrowd::placeAgents() {
  placed_.clear();
  if (active_.empty()) return;
  float range = 0.0f;
  float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  float hi[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (int i : active_) {
    const dtCrowdAgent& ag = agent(i);
    range = std::max(range, ag.params.collisionQueryRange);
    lo[0] = std::min(lo[0], ag.npos[0]);
    lo[1] = std::min(lo[1], ag.npos[2]);
    hi[0] = std::max(hi[0], ag.npos[0]);
    hi[1] = std::max(hi[1], ag.npos[2]);
  }
  // Cells at least as wide as the widest range, so a query looks at three by three; wider
  // when the agents are spread so thin the grid would outgrow a few cells an agent.
  float cell = std::max(range, 0.01f);
  const float budget = 4.0f * static_cast<float>(active_.size()) + 64.0f;
  const auto across = [&](int axis) {
    const float span = hi[axis] - lo[axis];
    return std::isfinite(span) && span > 0.0f ? std::floor(span / cell) + 1.0f : 1.0f;
  };
  while (across(0) * across(1) > budget) cell *= 2.0f;
  gridOrigin_[0] = lo[0];
  gridOrigin_[1] = lo[1];
  gridInvCell_ = 1.0f / cell;
  gridSize_[0] = static_cast<int>(across(0));
  gridSize_[1] = static_cast<int>(across(1));
  const size_t cells = static_cast<size_t>(gridSize_[0]) * static_cast<size_t>(gridSize_[1]);
  // Sorted by cell (a counting sort), each agent's position and height kept at hand.
  cellStart_.assign(cells + 1, 0);
  cellOf_.resize(active_.size());
  for (size_t k = 0; k < active_.size(); ++k) {
    const dtCrowdAgent& ag = agent(active_[k]);
    const int cx = cellCoord((ag.npos[0] - gridOrigin_[0]) * gridInvCell_, gridSize_[0]);
    const int cz = cellCoord((ag.npos[2] - gridOrigin_[1]) * gridInvCell_, gridSize_[1]);
    cellOf_[k] = cz * gridSize_[0] + cx;
    ++cellStart_[static_cast<size_t>(cellOf_[k]) + 1];
  }
  for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  cellFill_.assign(cellStart_.begin(), cellStart_.end() - 1);
  placed_.resize(active_.size());
  for (size_t k = 0; k < active_.size(); ++k) {
    const dtCrowdAgent& ag = agent(active_[k]);
    placed_[static_cast<size_t>(cellFill_[static_cast<size_t>(cellOf_[k])]++)] = {
        ag.npos[0], ag.npos[1], ag.npos[2], ag.params.height, active_[k]};
  }
}

void NavCrowd::findNeighbours() {
  const dtQueryFilter* filter = crowd_->getFilter(0);
  placeAgents();
  for (int i : active_) {
    dtCrowdAgent& ag = agent(i);
    if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
    const float range = ag.params.collisionQueryRange;
    // Walls near the agent, gathered again once it has walked a quarter of the range.
    if (dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) > dtSqr(range * 0.25f) ||
        (meshChanged_ && !ag.boundary.isValid(query_.get(), filter))) {
      ag.boundary.update(ag.corridor.getFirstPoly(), ag.npos, range, query_.get(), filter);
    }
    const int cx = cellCoord((ag.npos[0] - gridOrigin_[0]) * gridInvCell_, gridSize_[0]);
    const int cz = cellCoord((ag.npos[2] - gridOrigin_[1]) * gridInvCell_, gridSize_[1]);
    // The nearest few within range on the agent's own floor, nearest first.
    int n = 0;
    for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, gridSize_[1] - 1); ++z) {
      for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, gridSize_[0] - 1); ++x) {
        const size_t c = static_cast<size_t>(z * gridSize_[0] + x);
        for (int e = cellStart_[c]; e < cellStart_[c + 1]; ++e) {
          const Placed& nei = placed_[static_cast<size_t>(e)];
          if (nei.index == i) continue;
          if (std::fabs(ag.npos[1] - nei.y) >= (ag.params.height + nei.height) / 2.0f) continue;
          const float dist = dtSqr(ag.npos[0] - nei.x) + dtSqr(ag.npos[2] - nei.z);
          if (dist > dtSqr(range)) continue;
          int at = 0;
          if (n == 0 || dist >= ag.neis[n - 1].dist) {
            if (n >= DT_CROWDAGENT_MAX_NEIGHBOURS) continue;
            at = n;
          } else {
            while (dist > ag.neis[at].dist) ++at;
            for (int k = std::min(n, DT_CROWDAGENT_MAX_NEIGHBOURS - 1); k > at; --k) ag.neis[k] = ag.neis[k - 1];
          }
          ag.neis[at] = {nei.index, dist};
          n = std::min(n + 1, DT_CROWDAGENT_MAX_NEIGHBOURS);
        }
      }
    }
    ag.nneis = n;
  }
}

void NavCrowd::findCorners() {
  const dtQueryFilter* filter = crowd_->getFilter(0);
  for (int i : active_) {
    dtCrowdAgent& ag = agent(i);
    if (ag.state != DT_CROWDAGENT_STATE_WALKING || ag.targetState == DT_CROWDAGENT_TARGET_NONE ||
        ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
      continue;
    }
    // The corners ahead change when the path does or the agent reaches the first.
    Slot& s = slots_[static_cast<size_t>(i)];
    const bool due = ag.nneis < kCrowded || (frame_ + static_cast<std::size_t>(i)) % kCornerFrames == 0;
    const CornerKey key{ag.corridor.getFirstPoly(), ag.corridor.getLastPoly(), ag.corridor.getPathCount(),
                        glm::make_vec3(ag.corridor.getTarget())};
    if (!due && ag.ncorners > 0 && key == s.cornerKey &&
        dtVdist2DSqr(ag.npos, ag.cornerVerts) > dtSqr(kCornerReach * ag.params.radius)) {
      continue;
    }
    ag.ncorners = ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, DT_CROWDAGENT_MAX_CORNERS,
                                          query_.get(), filter);
    // A straighter path when the corner after next is in sight.
    if ((ag.params.updateFlags & DT_CROWD_OPTIMIZE_VIS) && ag.ncorners > 0 &&
        (frame_ + static_cast<std::size_t>(i)) % kShortcutFrames == 0) {
      const float* next = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
      ag.corridor.optimizePathVisibility(next, ag.params.pathOptimizationRange, query_.get(), filter);
    }
    s.cornerKey = {ag.corridor.getFirstPoly(), ag.corridor.getLastPoly(), ag.corridor.getPathCount(),
                   glm::make_vec3(ag.corridor.getTarget())};
  }
}

void NavCrowd::steerAll() {
  for (int i : active_) {
    dtCrowdAgent& ag = agent(i);
    if (ag.state != DT_CROWDAGENT_STATE_WALKING || ag.targetState == DT_CROWDAGENT_TARGET_NONE) continue;
    float dvel[3] = {0.0f, 0.0f, 0.0f};
    if (ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
      dtVcopy(dvel, ag.targetPos);
      ag.desiredSpeed = dtVlen(ag.targetPos);
    } else {
      if (ag.ncorners > 0) {
        const float* first = ag.cornerVerts;
        if (ag.params.updateFlags & DT_CROWD_ANTICIPATE_TURNS) {
          // Towards the next corner, turned early towards the one after.
          const float* second = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
          float dir0[3], dir1[3];
          dtVsub(dir0, first, ag.npos);
          dtVsub(dir1, second, ag.npos);
          dir0[1] = dir1[1] = 0.0f;
          const float len0 = dtVlen(dir0), len1 = dtVlen(dir1);
          if (len1 > 0.001f) dtVscale(dir1, dir1, 1.0f / len1);
          dvel[0] = dir0[0] - dir1[0] * len0 * 0.5f;
          dvel[2] = dir0[2] - dir1[2] * len0 * 0.5f;
        } else {
          dtVsub(dvel, first, ag.npos);
          dvel[1] = 0.0f;
        }
        dtVnormalize(dvel);
      }
      // Braking slows the agent over the last two radii (counted once the end is in sight).
      const float slowDown = ag.params.radius * 2.0f;
      float speedScale = 1.0f;
      if (slots_[static_cast<size_t>(i)].params.autoBraking && ag.ncorners > 0 &&
          (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) {
        speedScale = std::min(dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), slowDown) / slowDown;
      }
      ag.desiredSpeed = ag.params.maxSpeed;
      dtVscale(dvel, dvel, ag.desiredSpeed * speedScale);
    }
    if (ag.params.updateFlags & DT_CROWD_SEPARATION) {
      const float range = ag.params.collisionQueryRange, invRange = 1.0f / range;
      float w = 0.0f;
      float disp[3] = {0.0f, 0.0f, 0.0f};
      for (int j = 0; j < ag.nneis; ++j) {
        const dtCrowdAgent& nei = agent(ag.neis[j].idx);
        float diff[3];
        dtVsub(diff, ag.npos, nei.npos);
        diff[1] = 0.0f;
        const float distSqr = dtVlenSqr(diff);
        if (distSqr < 0.00001f || distSqr > dtSqr(range)) continue;
        const float dist = std::sqrt(distSqr);
        const float weight = ag.params.separationWeight * (1.0f - dtSqr(dist * invRange));
        dtVmad(disp, disp, diff, weight / dist);
        w += 1.0f;
      }
      if (w > 0.0001f) {
        dtVmad(dvel, dvel, disp, 1.0f / w);
        const float speedSqr = dtVlenSqr(dvel), desiredSqr = dtSqr(ag.desiredSpeed);
        if (speedSqr > desiredSqr) dtVscale(dvel, dvel, desiredSqr / speedSqr);
      }
    }
    dtVcopy(ag.dvel, dvel);
  }
}

void NavCrowd::avoid() {
  for (int i : active_) {
    dtCrowdAgent& ag = agent(i);
    if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
    const dtObstacleAvoidanceParams& params = *crowd_->getObstacleAvoidanceParams(ag.params.obstacleAvoidanceType);
    // Avoidance treats mesh edges as walls an agent may not close on within its radius, so a
    // destination at an edge (any point snapped onto the mesh) would never be reached. The last
    // stretch is walked straight; the collision pass still keeps agents apart.
    const bool nearEnd = ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) &&
                         dtVdist2DSqr(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]) <
                             4.0f * ag.params.radius * ag.params.radius;
    // Sampling velocities is the dearest step per agent, and with no neighbour to steer round
    // it only lands near the desired velocity (walls are kept by the mesh itself).
    if (!(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) || nearEnd || ag.nneis == 0) {
      dtVcopy(ag.nvel, ag.dvel);
      continue;
    }
    avoidance_->reset();
    for (int j = 0; j < ag.nneis; ++j) {
      const dtCrowdAgent& nei = agent(ag.neis[j].idx);
      avoidance_->addCircle(nei.npos, nei.params.radius, nei.vel, nei.dvel);
    }
    for (int j = 0; j < ag.boundary.getSegmentCount(); ++j) {
      const float* seg = ag.boundary.getSegment(j);
      if (dtTriArea2D(ag.npos, seg, seg + 3) < 0.0f) continue;
      avoidance_->addSegment(seg, seg + 3);
    }
    avoidance_->sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel, ag.nvel,
                                       &params, nullptr);
  }
}

void NavCrowd::move(float dt) {
  for (int i : active_) {
    dtCrowdAgent& ag = agent(i);
    if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
    // Towards the planned velocity within the agent's acceleration.
    const float maxDelta = ag.params.maxAcceleration * dt;
    float dv[3];
    dtVsub(dv, ag.nvel, ag.vel);
    const float ds = dtVlen(dv);
    if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
    dtVadd(ag.vel, ag.vel, dv);
    if (dtVlen(ag.vel) > 0.0001f) {
      dtVmad(ag.npos, ag.npos, ag.vel, dt);
    } else {
      dtVset(ag.vel, 0.0f, 0.0f, 0.0f);
    }
  }
  // Overlapping neighbours push each other apart.
  for (int pass = 0; pass < kCollisionPasses; ++pass) {
    for (int i : active_) {
      dtCrowdAgent& ag = agent(i);
      if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
      dtVset(ag.disp, 0.0f, 0.0f, 0.0f);
      float w = 0.0f;
      for (int j = 0; j < ag.nneis; ++j) {
        const int other = ag.neis[j].idx;
        const dtCrowdAgent& nei = agent(other);
        float diff[3];
        dtVsub(diff, ag.npos, nei.npos);
        diff[1] = 0.0f;
        const float reach = ag.params.radius + nei.params.radius;
        const float distSqr = dtVlenSqr(diff);
        if (distSqr > dtSqr(reach)) continue;
        const float dist = std::sqrt(distSqr);
        float pen = reach - dist;
        if (dist < 0.0001f) {
          // On top of each other: apart sideways, each its own way.
          if (i > other) {
            dtVset(diff, -ag.dvel[2], 0.0f, ag.dvel[0]);
          } else {
            dtVset(diff, ag.dvel[2], 0.0f, -ag.dvel[0]);
          }
          pen = 0.01f;
        } else {
          pen = (1.0f / dist) * (pen * 0.5f) * kCollisionResolve;
        }
        dtVmad(ag.disp, ag.disp, diff, pen);
        w += 1.0f;
      }
      if (w > 0.0001f) dtVscale(ag.disp, ag.disp, 1.0f / w);
    }
    for (int i : active_) {
      dtCrowdAgent& ag = agent(i);
      if (ag.state == DT_CROWDAGENT_STATE_WALKING) dtVadd(ag.npos, ag.npos, ag.disp);
    }
  }
  const dtQueryFilter* filter = crowd_->getFilter(0);
  for (int i : active_) {
    dtCrowdAgent& ag = agent(i);
    if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
    // Along the mesh surface: walls stop it.
    ag.corridor.movePosition(ag.npos, query_.get(), filter);
    dtVcopy(ag.npos, ag.corridor.getPos());
    if (ag.targetState == DT_CROWDAGENT_TARGET_NONE || ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
      ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
      ag.partial = false;
    }
  }
}

void NavCrowd::update(float dt) {
  if (!(dt > 0.0f)) return;
  ++changeStamp_;
  ++frame_;
  active_.clear();
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].used) active_.push_back(static_cast<int>(i));
  }
  // Polygons an agent holds (where it stands, its target, the walls round it) were found on
  // the mesh as it stood, so they need checking only once it changed. The path's next
  // polygons are checked every frame: a plan under way may finish with a polygon closed since.
  meshChanged_ = *meshRevision_ != checkedRevision_;
  checkedRevision_ = *meshRevision_;
  checkPaths(dt);
  // Detour's crowd keeps its path planning queue to itself. With every agent marked as off the
  // mesh, its update only serves move requests and fills its proximity grid; the rest of the
  // step is ours, over the same public pieces (corridor, boundary, avoidance).
  for (int i : active_) {
    dtCrowdAgent& ag = agent(i);
    if (ag.state == DT_CROWDAGENT_STATE_WALKING) ag.state = DT_CROWDAGENT_STATE_OFFMESH;
  }
  crowd_->update(dt, nullptr);
  for (int i : active_) {
    dtCrowdAgent& ag = agent(i);
    if (ag.state == DT_CROWDAGENT_STATE_OFFMESH) ag.state = DT_CROWDAGENT_STATE_WALKING;
  }
  optimizeTopology(dt);
  findNeighbours();
  findCorners();
  steerAll();
  avoid();
  move(dt);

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

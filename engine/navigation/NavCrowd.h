#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/navigation/NavMesh.h"

class dtCrowd;
struct dtCrowdAgent;
class dtNavMeshQuery;
class dtObstacleAvoidanceQuery;

namespace ah {

struct NavAgentParams {
  float radius = 0.4f;
  float height = 1.8f;
  float maxSpeed = 3.5f;
  float maxAcceleration = 8.0f;
  // How hard the agent keeps clear of its neighbours; 0 turns separation off.
  float separationWeight = 2.0f;
  // The agent arrives (and stops) once the path left is this short.
  float stoppingDistance = 0.0f;
  // Slows down over the last two radii to the destination. Without it the agent keeps full
  // speed to the end and halts there at once.
  bool autoBraking = true;
  bool avoidOthers = true;
  // 0 (cheapest) to 3 (most velocity samples) for steering round other agents.
  int avoidanceQuality = 1;
};

// A handle to an agent in one crowd; it reads as gone once that agent is removed.
struct NavAgentId {
  int slot = -1;
  std::uint32_t generation = 0;
  bool valid() const { return slot >= 0; }
  bool operator==(const NavAgentId&) const = default;
};

// Agents steering over one navigation mesh, each towards its own destination. The mesh must
// outlive the crowd. Main thread only; call update once a frame.
class NavCrowd {
 public:
  static std::optional<NavCrowd> create(const NavMesh& mesh, int maxAgents = 128, float maxAgentRadius = 1.0f);
  NavCrowd(NavCrowd&&) noexcept;
  NavCrowd& operator=(NavCrowd&&) noexcept;
  ~NavCrowd();

  // Places the agent at the mesh point nearest `position`; an invalid id when there is none
  // nearby or the crowd is full (with a warning).
  NavAgentId addAgent(const glm::vec3& position, const NavAgentParams& params = {});
  void removeAgent(NavAgentId id);
  bool contains(NavAgentId id) const;
  int agentCount() const;

  // Heads for the mesh point nearest `target`. False when there is none nearby (the agent keeps
  // what it was doing). While stopped, the destination is kept for resume.
  bool setDestination(NavAgentId id, const glm::vec3& target);
  // Forgets the destination; the agent brakes to a halt.
  void clearDestination(NavAgentId id);
  std::optional<glm::vec3> destination(NavAgentId id) const;
  // Halts at once (velocity zero) but keeps the destination.
  void stop(NavAgentId id);
  // Sets off again towards the kept destination, planning from where the agent now stands.
  void resume(NavAgentId id);
  bool isStopped(NavAgentId id) const;
  // Moves the agent to the mesh point nearest `position` without walking; a kept destination
  // is planned again from there. False (agent untouched) when no mesh is nearby.
  bool warp(NavAgentId id, const glm::vec3& position);

  glm::vec3 position(NavAgentId id) const;
  glm::vec3 velocity(NavAgentId id) const;
  // Along the path to the destination: 0 with none, the straight distance while the path is
  // pending, infinity when no path was found.
  float remainingDistance(NavAgentId id) const;
  bool pathPending(NavAgentId id) const;
  // Complete or Partial once a path is known; None while pending, without a destination or
  // when planning failed.
  NavPathStatus pathStatus(NavAgentId id) const;
  // True from reaching the stopping distance until the next destination.
  bool hasArrived(NavAgentId id) const;

  const NavAgentParams& params(NavAgentId id) const;
  void setParams(NavAgentId id, const NavAgentParams& params);
  // Cheap enough to call every frame.
  void setMaxSpeed(NavAgentId id, float speed);

  void update(float dt);

 private:
  // What the corners ahead were found from: the path's ends and length, and its target.
  struct CornerKey {
    unsigned int first = 0, last = 0;
    int count = 0;
    glm::vec3 target{0.0f};
    bool operator==(const CornerKey&) const = default;
  };
  struct Slot {
    std::uint32_t generation = 0;
    bool used = false;
    NavAgentParams params;
    bool hasDestination = false;
    glm::vec3 destination{0.0f};
    bool stopped = false;
    // The destination changed while the crowd was still planning the previous one.
    bool deferred = false;
    bool arrived = false;
    NavPathStatus arrivedStatus = NavPathStatus::None;
    // Kept while stopped or arrived, when the crowd no longer holds a path.
    float remaining = 0.0f;
    // Since the path was last planned in full rather than stretched to a moved destination.
    float sincePlanned = 0.0f;
    // The path left, measured at changeStamp_ == leftStamp (walking the corridor is dear and
    // callers ask every frame).
    mutable std::uint64_t leftStamp = 0;
    mutable float left = 0.0f;
    CornerKey cornerKey;
  };
  struct CrowdFree {
    void operator()(dtCrowd* crowd) const;
  };
  struct QueryFree {
    void operator()(dtNavMeshQuery* query) const;
  };
  struct AvoidanceFree {
    void operator()(dtObstacleAvoidanceQuery* query) const;
  };

  NavCrowd(std::unique_ptr<dtCrowd, CrowdFree> crowd, std::unique_ptr<dtNavMeshQuery, QueryFree> query,
           std::unique_ptr<dtObstacleAvoidanceQuery, AvoidanceFree> avoidance, int maxAgents);
  Slot* slot(NavAgentId id);
  const Slot* slot(NavAgentId id) const;
  // The mesh point nearest `point` and its polygon (0 when none is near).
  unsigned int nearest(const glm::vec3& point, glm::vec3& onMesh) const;
  // Points the crowd's move request for slot `index` at its destination.
  bool steer(int index);
  float pathLeft(int index) const;
  void halt(int index);
  // The steps of one update, over the agents in active_.
  void checkPaths(float dt);
  void optimizeTopology(float dt);
  // Sorts the agents into placed_ by cell of the neighbour grid.
  void placeAgents();
  void findNeighbours();
  void findCorners();
  void steerAll();
  void avoid();

  void move(float dt);
  dtCrowdAgent& agent(int index);

  std::unique_ptr<dtCrowd, CrowdFree> crowd_;
  dtCrowdAgent* agents_ = nullptr;
  // The mesh's count of changes, and its value at the last update.
  const std::uint64_t* meshRevision_ = nullptr;
  std::uint64_t checkedRevision_ = 0;
  bool meshChanged_ = false;
  // Our own lookups; the crowd's query is busy inside its update.
  std::unique_ptr<dtNavMeshQuery, QueryFree> query_;
  std::unique_ptr<dtObstacleAvoidanceQuery, AvoidanceFree> avoidance_;
  // The crowd's agents in its own order, which its proximity grid's ids index.
  std::vector<int> active_;
  // The neighbour grid, rebuilt each update: the agents by cell, each with what a neighbour
  // query reads, so it walks one array rather than the crowd's scattered agents.
  struct Placed {
    float x, y, z, height;
    int index;
  };
  std::vector<Placed> placed_;
  std::vector<int> cellStart_, cellFill_, cellOf_;
  float gridOrigin_[2] = {0.0f, 0.0f};
  float gridInvCell_ = 1.0f;
  int gridSize_[2] = {1, 1};
  std::vector<Slot> slots_;
  int count_ = 0;
  // Bumped by every step and every change of a destination or position.
  std::uint64_t changeStamp_ = 1;
  // Counts updates, to spread work done every few frames over the agents.
  std::size_t frame_ = 0;
};

}  // namespace ah

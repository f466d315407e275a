#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/World.h"

namespace ah {

// A component that moves transforms from clips once a frame (the legacy animation, the
// animator). It registers itself while enabled and active.
class AnimationDriver {
 public:
  virtual ~AnimationDriver() = default;
  // dt is the scaled frame time: time scale 0 freezes every state.
  virtual void animate(float dt) = 0;

 private:
  friend class AnimationSystem;
  int animationSlot_ = -1;
};

// Samples every registered animation after the frame's updates and timed sequences, before
// lateUpdate, so late code sees (and may adjust) this frame's pose.
class AnimationSystem final : public System {
 public:
  explicit AnimationSystem(World& world) : world_(world) {}

  void add(AnimationDriver& driver);
  void remove(AnimationDriver& driver);
  size_t count() const { return drivers_.size() - holes_; }

  void afterUpdate() override;

 private:
  void compact();

  World& world_;
  std::vector<AnimationDriver*> drivers_;
  size_t holes_ = 0;
  bool running_ = false;
};

}  // namespace ah

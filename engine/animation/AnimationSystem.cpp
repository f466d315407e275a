#include "engine/animation/AnimationSystem.h"

namespace ah {

void AnimationSystem::add(AnimationDriver& d) {
  if (d.animationSlot_ >= 0) return;
  d.animationSlot_ = static_cast<int>(drivers_.size());
  drivers_.push_back(&d);
}

void AnimationSystem::remove(AnimationDriver& d) {
  if (d.animationSlot_ < 0) return;
  drivers_[static_cast<size_t>(d.animationSlot_)] = nullptr;
  d.animationSlot_ = -1;
  ++holes_;
  if (!running_) compact();
}

void AnimationSystem::compact() {
  if (holes_ == 0) return;
  size_t out = 0;
  for (AnimationDriver* d : drivers_) {
    if (!d) continue;
    d->animationSlot_ = static_cast<int>(out);
    drivers_[out++] = d;
  }
  drivers_.resize(out);
  holes_ = 0;
}

void AnimationSystem::afterUpdate() {
  const float dt = world_.time().deltaTime;
  running_ = true;
  // Sampling may switch objects on or off, which adds or removes drivers mid-pass: removed
  // ones leave a hole, added ones join this pass.
  for (size_t i = 0; i < drivers_.size(); ++i) {
    if (AnimationDriver* d = drivers_[i]) d->animate(dt);
  }
  running_ = false;
  compact();
}

}  // namespace ah

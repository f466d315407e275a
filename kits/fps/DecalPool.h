#pragma once

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Material;
class MeshRenderer;

// A fixed set of bullet-mark quads reused in turn: placing one takes the oldest when all are in
// use, so shooting never allocates. Marks fade out over their last seconds and can be handed
// back early when their surface goes away. Marks are not parented (a scaled surface would
// stretch them); each remembers its surface for releaseUnder.
class DecalPool : public Behaviour {
  AH_COMPONENT(DecalPool, Behaviour)

 public:
  int poolSize = 64;
  float markSize = 0.12f;
  float lifeSeconds = 20.0f;
  float fadeSeconds = 3.0f;
  std::shared_ptr<Material> material;  // empty: a dark unlit default

  // Puts a mark at `point` facing out along `normal` on `surface`. Returns the mark's object.
  GameObject* place(Vec3 point, Vec3 normal, Transform* surface = nullptr);
  // Hands back every mark parented under `surface`.
  void releaseUnder(Transform& surface);
  void release(GameObject& mark);
  int inUse() const;
  const std::vector<Ref<GameObject>>& marks() const { return marks_; }

  // The pool of the current world, made on first use when the scene has none.
  static DecalPool& instance(World& world);

  void awake() override;
  void update() override;

 private:
  struct Slot {
    double placedAt = -1.0;
    bool used = false;
    Ref<Transform> surface;
  };
  void build();
  std::vector<Ref<GameObject>> marks_;
  std::vector<Slot> slots_;
  size_t next_ = 0;
  std::shared_ptr<Material> shared_;
};

}  // namespace ah

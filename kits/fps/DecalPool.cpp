/*
 * Hands out bullet marks from a set built once, so a shot moves an existing quad instead of
 * creating one. place picks a slot, poses its mark and stamps the time; update shrinks marks near
 * the end of their life and releases them. marks_ and slots_ run in parallel, one index naming the
 * same mark in both, and next_ says where the search for a slot begins.
 */
#include "kits/fps/DecalPool.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace ah {

AH_REFLECT(DecalPool) {
  t.field(AH_FIELD(poolSize));
  t.field(AH_FIELD(markSize));
  t.field(AH_FIELD(lifeSeconds));
  t.field(AH_FIELD(fadeSeconds));
  t.field(AH_FIELD(material));
}

DecalPool& DecalPool::instance(World& world) {
  if (auto* p = world.findComponent<DecalPool>()) return *p;
  GameObject& o = world.createObject("DecalPool");
  return o.addComponent<DecalPool>();
}

void DecalPool::awake() { build(); }

void DecalPool::build() {
  // Both awake and place call this, so a mark can be placed before awake has run. The pool is
  // filled once; later changes to poolSize have no effect.
  if (!marks_.empty()) return;
  std::string error;
  auto quad = Mesh::loadAsset("primitive:quad", error);
  shared_ = material;
  if (!shared_) {
    shared_ = Material::create("Unlit", "bullet mark");
    if (shared_) shared_->setColor(Color{0.05f, 0.045f, 0.04f, 1.0f});
  }
  const int n = std::max(1, poolSize);
  marks_.reserve(n);
  slots_.assign(n, Slot{});
  for (int i = 0; i < n; ++i) {
    GameObject& m = world().createObject("BulletMark");
    m.transform().setParent(&transform(), false);
    auto& r = m.addComponent<MeshRenderer>();
    r.mesh = quad;
    r.castShadows = false;
    if (shared_) r.setSharedMaterial(shared_);
    m.setActive(false);
    marks_.emplace_back(&m);
  }
}

GameObject* DecalPool::place(Vec3 point, Vec3 normal, Transform* surface) {
  build();
  if (marks_.empty()) return nullptr;
  // The next free slot, else the oldest one.
  size_t pick = next_;
  for (size_t k = 0; k < slots_.size(); ++k) {
    const size_t i = (next_ + k) % slots_.size();
    if (!slots_[i].used) {
      pick = i;
      break;
    }
  }
  // Advanced before the null check, so a mark destroyed elsewhere costs one call and the next call
  // starts past it.
  next_ = (pick + 1) % slots_.size();
  GameObject* m = marks_[pick].get();
  if (!m) return nullptr;
  const Vec3 n = glm::length(normal) > 1e-5f ? glm::normalize(normal) : Vec3(0, 1, 0);
  // The quad's front faces -Z, so +Z goes into the surface.
  const Vec3 in = -n;
  // A floor normal of (0, 1, 0) gives in.y of -1 and so a pitch of 90 degrees.
  const Quat q = quatFromEuler({-glm::degrees(std::asin(std::clamp(in.y, -1.0f, 1.0f))),
                                glm::degrees(std::atan2(in.x, in.z)), 0.0f});
  // The small lift keeps the quad from flickering against the surface it lies on.
  m->transform().setPositionAndRotation(point + n * 0.004f, q);
  // Restores the full size, since an earlier use may have left the quad shrunk by the fade.
  m->transform().setLocalScale(Vec3(markSize));
  m->setActive(true);
  slots_[pick].used = true;
  slots_[pick].placedAt = Time::time();
  slots_[pick].surface = Ref<Transform>(surface);
  return m;
}

void DecalPool::release(GameObject& mark) {
  for (size_t i = 0; i < marks_.size(); ++i) {
    if (marks_[i].get() == &mark) {
      slots_[i].used = false;
      slots_[i].surface.reset();
      mark.setActive(false);
    }
  }
}

void DecalPool::releaseUnder(Transform& surface) {
  for (size_t i = 0; i < marks_.size(); ++i) {
    Transform* s = slots_[i].surface.get();
    if (slots_[i].used && s && (s == &surface || s->isChildOf(surface))) release(*marks_[i]);
  }
}

int DecalPool::inUse() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.used; }));
}

void DecalPool::update() {
  const double now = Time::time();
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.used) continue;
    GameObject* m = marks_[i].get();
    if (!m) continue;
    const double age = now - s.placedAt;
    if (age >= lifeSeconds) {
      release(*m);
    } else if (age > lifeSeconds - fadeSeconds && fadeSeconds > 0.0f) {
      // The fade is a change of size, not of colour, because the marks share one material. With a
      // life of 20 and a fade of 3, age 18.5 gives 0.5, half of markSize.
      const float k = static_cast<float>((lifeSeconds - age) / fadeSeconds);
      m->transform().setLocalScale(Vec3(markSize * k));
    }
  }
}

}  // namespace ah

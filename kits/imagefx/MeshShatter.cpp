/*
 * Explode() cuts the bounds of the object's mesh into a grid and creates one physics box for each
 * cell, in the place and rotation the cell has in the world. Each box gets the first material of
 * the original, a push away from the centre, a random spin and a ShatterPiece that later fades and
 * destroys it. The original renderer is switched off last, once its material and shadow setting
 * have been copied.
 */
#include "kits/imagefx/MeshShatter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "kits/imagefx/ShatterPiece.h"

namespace ah {

AH_REFLECT(MeshShatter) {
  t.field(AH_FIELD(piecesPerAxis));
  t.field(AH_FIELD(totalMass));
  t.field(AH_FIELD(explosionSpeed));
  t.field(AH_FIELD(upwardBias));
  t.field(AH_FIELD(spinSpeed));
  t.field(AH_FIELD(lifetime));
  t.field(AH_FIELD(fadeTime));
  t.method("Explode", &MeshShatter::Explode);
}

namespace {

// Draws points in a cube and keeps the first one inside the unit sphere, as normalising any cube
// point would favour the corners. Very short vectors are refused because dividing by their length
// is inexact; after 16 misses the answer is straight up.
Vec3 randomUnit(Random& r) {
  for (int i = 0; i < 16; ++i) {
    Vec3 v(r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f));
    const float len = glm::length(v);
    if (len > 0.05f && len <= 1.0f) return v / len;
  }
  return Vec3(0, 1, 0);
}

}  // namespace

void MeshShatter::Explode() {
  // One explosion per object: "Explode" reaches children too and may be sent again.
  if (exploded_ || !isActiveAndEnabled()) return;
  auto* renderer = getComponent<MeshRenderer>();
  if (!renderer || !renderer->isActiveAndEnabled() || !renderer->mesh ||
      renderer->materials.empty())
    return;
  const BoundingBox local = renderer->mesh->bounds();
  if (local.empty()) return;
  std::string error;
  auto box = Mesh::loadAsset("primitive:box", error);
  if (!box) {
    Log::errorf("MeshShatter on \"{}\": {}", gameObject().path(), error);
    return;
  }
  // Set only after the checks above, so an attempt that found no usable mesh can be repeated
  // later.
  exploded_ = true;
  pieces_.clear();

  Transform& t = transform();
  // The number of pieces grows with the cube: 3 slices give 27 objects, and the limit of 8 gives
  // 512.
  const int n = std::clamp(piecesPerAxis, 1, 8);
  const Vec3 cell = local.size() / static_cast<float>(n);
  const Vec3 centre = t.transformPoint(local.center());
  const Quat rotation = t.rotation();
  // Slightly smaller than their cell, so neighbours do not start out overlapping.
  const Vec3 pieceScale = glm::max(t.lossyScale() * cell * 0.92f, Vec3(0.01f));
  const float mass = std::max(totalMass, 0.001f) / static_cast<float>(n * n * n);
  std::vector<Collider*> own = gameObject().getComponentsInChildren<Collider>();
  Random& random = world().random();

  for (int x = 0; x < n; ++x) {
    for (int y = 0; y < n; ++y) {
      for (int z = 0; z < n; ++z) {
        // The half moves from the cell's corner to its middle: with 3 slices the x positions lie
        // at 1/6, 3/6 and 5/6 of the width.
        const Vec3 at = t.transformPoint(local.min + cell * (Vec3(x, y, z) + 0.5f));
        GameObject& piece = world().createObject(gameObject().name() + " piece");
        piece.setLayer(gameObject().layer());
        piece.transform().setPosition(at);
        piece.transform().setRotation(rotation);
        piece.transform().setLocalScale(pieceScale);

        auto& r = piece.addComponent<MeshRenderer>();
        r.mesh = box;
        r.setSharedMaterial(renderer->materials.front());
        r.castShadows = renderer->castShadows;

        auto& collider = piece.addComponent<BoxCollider>();
        // The object may stay (a shield) with its colliders still on for a moment.
        for (Collider* c : own) Physics::ignoreCollision(*c, collider);

        auto& body = piece.addComponent<RigidBody>();
        body.setMass(mass);
        Vec3 out = at - centre;
        // With an odd number of slices the middle piece sits on the centre and has no outward
        // direction, so it gets a random one.
        out = glm::length(out) > 1e-4f ? glm::normalize(out) : randomUnit(random);
        // With a bias of 0.5 a piece flying level along x leaves along about (0.89, 0.45, 0).
        out = glm::normalize(out + Vec3(0, upwardBias, 0));
        body.addForce(out * explosionSpeed * random.range(0.7f, 1.3f), ForceMode::VelocityChange);
        body.addTorque(randomUnit(random) * spinSpeed * random.value(), ForceMode::VelocityChange);

        auto& fade = piece.addComponent<ShatterPiece>();
        fade.lifetime = lifetime;
        fade.fadeTime = fadeTime;
        pieces_.emplace_back(&piece);
      }
    }
  }
  // The pieces are what is seen now.
  renderer->setEnabled(false);
}

}  // namespace ah

/*
 * Ties a mesh and its material list to an object and registers it with the render system while
 * enabled. Materials start out shared; asking for an instance swaps a copy into the same list, so
 * later readers of the list get the copy.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"

namespace ah {

AH_REFLECT(MeshRenderer) {
  t.field(AH_FIELD(mesh));
  t.field(AH_FIELD(materials));
  t.field(AH_FIELD(castShadows));
}

// Records the pointer now in slot i, growing the record to the length of the material list first;
// i must be a valid slot.
void MeshRenderer::own(size_t i) {
  if (instances_.size() < materials.size()) instances_.resize(materials.size());
  instances_[i] = materials[i];
}

Material* MeshRenderer::material() {
  if (materials.empty() || !materials[0]) return nullptr;
  if (!owns(0)) {
    auto copy = std::make_shared<Material>(*materials[0]);
    copy->setName(materials[0]->name() + " (Instance)");
    materials[0] = std::move(copy);
    // Has to follow the swap above, since own() records whatever the slot holds at that moment.
    own(0);
  }
  return materials[0].get();
}

void MeshRenderer::setMaterial(std::shared_ptr<Material> m) {
  // Assigned through the instance path, the renderer owns what it was given.
  setSharedMaterial(std::move(m));
  // Slot 0 exists by now because setSharedMaterial() grows an empty list; a null material is not
  // recorded as an instance.
  if (materials[0]) own(0);
}

Material* MeshRenderer::sharedMaterial() const { return materials.empty() ? nullptr : materials[0].get(); }

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
  if (materials.empty()) materials.resize(1);
  materials[0] = std::move(m);
}

// Copies each material not yet owned, as material() does for the first; null slots stay null, so
// submesh positions keep their meaning.
const std::vector<std::shared_ptr<Material>>& MeshRenderer::instanceMaterials() {
  for (size_t i = 0; i < materials.size(); ++i) {
    if (materials[i] && !owns(i)) {
      auto copy = std::make_shared<Material>(*materials[i]);
      copy->setName(materials[i]->name() + " (Instance)");
      materials[i] = std::move(copy);
      own(i);
    }
  }
  return materials;
}

bool MeshRenderer::hasInstance() const {
  for (size_t i = 0; i < materials.size(); ++i) {
    if (owns(i)) return true;
  }
  return false;
}

BoundingBox MeshRenderer::bounds() const {
  if (!mesh) return {};
  return mesh->bounds().transformed(transform().localToWorld());
}

void MeshRenderer::onEnable() { world().system<RenderSystem>().addRenderer(this); }
void MeshRenderer::onDisable() { world().system<RenderSystem>().removeRenderer(this); }

}  // namespace ah

#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"

namespace ah {

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::mesh);
  t.field("materials", &MeshRenderer::materials);
  t.field("castShadows", &MeshRenderer::castShadows);
}
AH_REGISTER_COMPONENT(MeshRenderer);

Material* MeshRenderer::material() {
  if (materials.empty() || !materials[0]) return nullptr;
  owned_.resize(materials.size(), false);
  if (!owned_[0]) {
    auto copy = std::make_shared<Material>(*materials[0]);
    copy->setName(materials[0]->name() + " (Instance)");
    materials[0] = std::move(copy);
    owned_[0] = true;
  }
  return materials[0].get();
}

void MeshRenderer::setMaterial(std::shared_ptr<Material> m) {
  // Assigning through the instance path makes the renderer own what it was given.
  setSharedMaterial(std::move(m));
  if (!materials.empty() && materials[0]) {
    owned_.resize(materials.size(), false);
    owned_[0] = true;
  }
}

Material* MeshRenderer::sharedMaterial() const { return materials.empty() ? nullptr : materials[0].get(); }

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
  if (materials.empty()) materials.resize(1);
  materials[0] = std::move(m);
  owned_.resize(materials.size(), false);
  owned_[0] = false;
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::instanceMaterials() {
  owned_.resize(materials.size(), false);
  for (size_t i = 0; i < materials.size(); ++i) {
    if (materials[i] && !owned_[i]) {
      auto copy = std::make_shared<Material>(*materials[i]);
      copy->setName(materials[i]->name() + " (Instance)");
      materials[i] = std::move(copy);
      owned_[i] = true;
    }
  }
  return materials;
}

bool MeshRenderer::hasInstance() const {
  for (bool b : owned_) {
    if (b) return true;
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

#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/BoundingBox.h"

namespace ah {

class Material;
class Mesh;

// Draws a mesh at its object's transform with one material a submesh.
//
// `materials` are the shared materials (one loaded copy per content name). material() gives
// this renderer its own copy the first time it is asked for, so writes through it touch no
// other renderer; sharedMaterial() writes reach every renderer still drawing the shared one.
class MeshRenderer : public Behaviour {
  AH_COMPONENT(MeshRenderer, Behaviour)
 public:
  std::shared_ptr<Mesh> mesh;
  std::vector<std::shared_ptr<Material>> materials;
  bool castShadows = true;

  // The first material as this renderer's own instance (made now if need be); null when the
  // renderer has no material.
  Material* material();
  void setMaterial(std::shared_ptr<Material> m);
  // The first material as listed, shared or an instance already made.
  Material* sharedMaterial() const;
  void setSharedMaterial(std::shared_ptr<Material> m);
  // Every material as an instance of this renderer's own.
  const std::vector<std::shared_ptr<Material>>& instanceMaterials();
  bool hasInstance() const;

  // The mesh's bounds carried by the transform; empty without a mesh.
  BoundingBox bounds() const;

  void onEnable() override;
  void onDisable() override;

  int registryIndex = -1;  // slot in the render system's list

 private:
  // Which of `materials` are already this renderer's instances.
  std::vector<bool> owned_;
};

}  // namespace ah

#pragma once

#include <memory>
#include <string>

#include "engine/render/BoundingBox.h"

namespace ah {

// A mesh as the render model knows it: a name the backend turns into vertex data, and the
// local bounds used for culling. Names are "primitive:box" (also cube, sphere, capsule,
// cylinder, plane, quad), sized like the backend's built-in shapes, or a content path to a
// glTF file ("models/chair.glb"), whose bounds come from the file's position ranges.
class Mesh {
 public:
  // Null with a message in `error` for an unknown primitive or an unreadable glTF file.
  static std::shared_ptr<Mesh> loadAsset(const std::string& name, std::string& error);
  // A mesh made by code (the backend is told its data separately).
  static std::shared_ptr<Mesh> create(std::string name, const BoundingBox& bounds);

  Mesh(std::string name, const BoundingBox& bounds) : name_(std::move(name)), bounds_(bounds) {}
  const std::string& assetName() const { return name_; }
  const std::string& name() const { return name_; }
  bool isPrimitive() const { return name_.rfind("primitive:", 0) == 0; }
  const BoundingBox& bounds() const { return bounds_; }

 private:
  std::string name_;
  BoundingBox bounds_;
};

}  // namespace ah

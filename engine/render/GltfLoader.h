#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/render/MeshData.h"

namespace ah {

// Static meshes from glTF 2.0 (.gltf with embedded or external buffers, or .glb): positions,
// normals, uvs, vertex colours and indices of every triangle primitive in the default scene,
// node transforms applied, one submesh per primitive instance. glTF's right-handed frame is
// turned into ours by negating Z (which keeps its counter-clockwise front faces front-facing
// here) and its top-left texture origin into our bottom-left one.
class GltfLoader {
 public:
  // Logs an error naming the file and the place in it, and returns nothing, for bad files.
  static std::optional<MeshData> load(const std::string& path);
  // `baseDir` resolves external buffer files; `name` is used in messages.
  static std::optional<MeshData> loadFromMemory(std::span<const uint8_t> bytes, const std::string& name,
                                                const std::string& baseDir);
};

}  // namespace ah

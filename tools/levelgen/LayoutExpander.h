#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Expands a level layout (storeys, areas, walls with openings, stairs, templates and the
// fixtures placed in them) into what the engine loads: one scene, the templates as prefabs and
// the level's static geometry merged into glTF meshes by material and cell. The format is
// described in content/layouts/README.md.
namespace ah::levelgen {

struct Expansion {
  nlohmann::json scene;
  // Content paths ("prefabs/<scene>/Locker.json", "meshes/<scene>/...gltf") and their text.
  std::map<std::string, std::string> files;
  // Solid boxes made, for the report line.
  int boxes = 0;
};

// Empty `errors` on success. Each error names the layout's JSON path ("/areas/3/put/2: ...").
Expansion expand(const nlohmann::json& layout, std::vector<std::string>& errors);

// Moves the object named `rig` (a root of the scene) to the fixture or object named `view`,
// taking its position and yaw: the scene a screenshot from that place is taken in. False when
// either is missing.
bool placeAt(nlohmann::json& scene, const std::string& rig, const std::string& view, std::string& error);

}  // namespace ah::levelgen

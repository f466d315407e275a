#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace ah {

class World;
class GameObject;
class Transform;

// Builds objects from scene and prefab JSON, and copies objects. Everything is built into a
// staging area first; only a load without errors reaches the world, so nothing half-loaded
// stays behind. Errors name the file and the JSON path.
//
// An object entry: {"name", "tag", "layer", "active", "position", "rotation" (Euler degrees),
// "scale", "components": [{"type": "Name", field: value, ...}], "children": [...]}, or a prefab
// instance {"prefab": "Door", ...the same keys, which override the prefab's root...,
// "overrides": {"Child/Path": {...keys for that descendant...}}}. Links are object paths from the
// scene root ("Player/Main Camera"), or relative to the linking object ("." itself, "./Child",
// "../Sibling"); a link to a component names the object that carries it.
class SceneLoader {
 public:
  explicit SceneLoader(World& world) : world_(world) {}

  bool stageSceneFile(const std::string& sceneName, std::vector<GameObject*>& roots,
                      nlohmann::json& settings);
  bool stageScene(const nlohmann::json& scene, const std::string& file, std::vector<GameObject*>& roots,
                  nlohmann::json& settings);
  GameObject* copy(const GameObject& original, Transform* parent, const Vec3* position = nullptr,
                   const Quat* rotation = nullptr);
  GameObject* instantiatePrefab(std::string_view name, Transform* parent);
  const std::string& error() const { return error_; }

  // The object as a scene entry, links written as paths: the debug dump. Fields with hints get
  // a "//name" comment beside them ("default 2, from 0 to 10"), which a load skips.
  static nlohmann::json dump(const GameObject& object);

 private:
  World& world_;
  std::string error_;
};

}  // namespace ah

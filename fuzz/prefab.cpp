// Prefab files: placed in a scene (with overrides) and instantiated on their own.
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ah::fuzz::nextInput();
  const auto& root = ah::fuzz::scratchDir();
  ah::Content::setRoot(root.string());
  // Written before the world loads anything, since the scene and the direct instantiation below
  // both ask for this prefab by name.
  ah::fuzz::writeFile(root / "prefabs" / "fuzz.json", {data, size});
  ah::World world;
  // The first object takes the prefab unchanged; the second also goes through the renaming and
  // override paths.
  const nlohmann::json scene = {
      {"objects",
       {{{"prefab", "fuzz"}},
        {{"prefab", "fuzz"}, {"name", "second"}, {"overrides", {{".", {{"active", false}}}}}}}}};
  world.loadSceneFromJson(scene, "fuzz", "scenes/fuzz.json");
  world.instantiatePrefab("fuzz");
  return 0;
}

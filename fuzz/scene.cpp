// Scene files: parsed and loaded as the game loads them, prefabs, materials, textures and
// sounds from the built content (AH_CONTENT_DIR when set).
#include <cstdlib>

#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ah::fuzz::nextInput();
  static const bool rooted = [] {
    if (!std::getenv("AH_CONTENT_DIR")) ah::Content::setRoot(AH_FUZZ_CONTENT_DIR);
    return true;
  }();
  (void)rooted;
  std::string error;
  auto json = ah::Content::parseJson(ah::fuzz::text(data, size), "scenes/fuzz.json", error);
  if (!json) return 0;
  ah::World world;
  // A copy of what loaded walks every object and field once more.
  if (world.loadSceneFromJson(*json, "fuzz", "scenes/fuzz.json") && !world.roots().empty()) {
    world.instantiate(world.roots().front()->gameObject());
  }
  return 0;
}

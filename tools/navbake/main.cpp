// ah_navbake: loads a scene from a content folder and writes its navigation mesh where the
// scene's "navigation" settings name it ("baked"), so the level never builds it at load time.
//
//   ah_navbake --content build/content --scene mansion
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"

int main(int argc, char** argv) {
  std::string content, scene;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--content") content = argv[i + 1];
    else if (a == "--scene") scene = argv[i + 1];
  }
  if (content.empty() || scene.empty()) {
    std::fputs("usage: ah_navbake --content CONTENT_DIR --scene NAME\n", stderr);
    return 2;
  }
  ah::Content::setRoot(content);
  // Nothing the bake does may touch the player's saved store.
  ah::setPrefs(ah::PreferenceStore::inMemory());
  const auto started = std::chrono::steady_clock::now();
  ah::World world;
  if (!world.loadSceneNow(scene)) return 1;
  const std::string baked = ah::SceneNavSettings::fromJson(
      world.activeScene().settings.get().value("navigation", nlohmann::json::object())).baked;
  if (baked.empty()) {
    ah::Log::errorf("scene \"{}\" names no baked navigation file (settings/navigation/baked)", scene);
    return 1;
  }
  if (!ah::NavigationSystem::bakeScene(world, content + "/" + baked)) return 1;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  ah::Log::infof("ah_navbake: \"{}\" in {:.0f} ms", scene, ms);
  return 0;
}

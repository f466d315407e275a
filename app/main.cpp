#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace {

// The build's content folder sits beside the app folder; an installed copy can override it.
std::string defaultContentDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto beside = exe.parent_path().parent_path() / "content";
    if (std::filesystem::is_regular_file(beside / "settings.json", ec)) return beside.string();
  }
  return AH_DEFAULT_CONTENT_DIR;
}

int run(const ah::CommandLine& cl) {
  ah::Content::setRoot(cl.contentDir.empty() ? defaultContentDir() : cl.contentDir);
  if (!cl.language.empty()) ah::SystemServices::setLanguageOverride(cl.language);
  ah::setPrefs(ah::PreferenceStore::openInDataDir(
      cl.dataDir.empty() ? std::nullopt : std::optional<std::filesystem::path>(cl.dataDir)));
  // Headless runs record sound instead of opening a device.
  ah::AudioBackendOptions audio;
  audio.recordOnly = cl.headless;
  ah::AudioSystem::setDefaultOptions(audio);
  ah::World world;
  if (cl.seed) world.random().setSeed(*cl.seed);
  if (!world.loadBuildSettings()) return 2;
  std::string scene = cl.scene;
  if (scene.empty()) {
    if (world.buildSettings().scenes.empty()) {
      ah::Log::error("settings.json lists no scenes");
      return 2;
    }
    scene = world.buildSettings().scenes.front();
  }
  if (!cl.headless) {
    ah::Log::info("no renderer in this build yet: running headless");
  }
  auto& input = world.system<ah::InputSystem>();
  if (!input.useFiles(cl.inputScript, cl.record, cl.replay)) return 2;
  if (!world.loadSceneNow(scene)) return 2;
  const long frames = cl.frames < 0 ? 600 : cl.frames;
  for (long i = 0; i < frames && !ah::SystemServices::quitRequested(); ++i) world.step(cl.frameTime);
  ah::Log::infof("ran {} frames of \"{}\"", frames, world.activeScene().name);
  return input.finishRecording() ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = ah::parseCommandLine(args, error);
  if (!cl) {
    std::fprintf(stderr, "afterhours: %s\n%s", error.c_str(), ah::usageText());
    return 2;
  }
  if (cl->help) {
    std::fputs(ah::usageText(), stdout);
    return 0;
  }
  return run(*cl);
}

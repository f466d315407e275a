#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/gl/GlUiRenderer.h"

namespace ah::bench {

// The 1280x720 headless context every render benchmark draws into; null, with the benchmark
// skipped and the driver's reason given, when none can be made.
inline std::unique_ptr<GlContext> headlessContext(benchmark::State& state) {
  HeadlessOptions options;
  options.width = 1280;
  options.height = 720;
  std::string error;
  auto context = GlContext::createHeadless(options, &error);
  if (!context) state.SkipWithError(("no headless OpenGL: " + error).c_str());
  return context;
}

inline std::string shaderDir() { return std::string(AH_BUILD_CONTENT) + "/shaders"; }

// For a benchmark that draws a shipped scene: the build's content, recorded audio and a 1280x720
// screen while it lives; the content root it found comes back afterwards.
struct ShippedContent {
  std::string saved = Content::root();
  ShippedContent() {
    Content::setRoot(AH_BUILD_CONTENT);
    AudioBackendOptions audio;
    audio.recordOnly = true;
    AudioSystem::setDefaultOptions(audio);
    Screen::setSize(1280, 720);
  }
  ~ShippedContent() { Content::setRoot(saved); }
  ShippedContent(const ShippedContent&) = delete;
  ShippedContent& operator=(const ShippedContent&) = delete;
};

// Installs the GL renderer on `world` and loads the build's scene `scene` into it; false, with
// the benchmark skipped and the reason given, when either fails.
inline bool loadRendered(benchmark::State& state, GlContext& context, World& world, const std::string& scene) {
  world.system<UiSystem>().setScreenSize(1280, 720);
  auto backend = GlRenderBackend::create(context, shaderDir());
  if (!backend || !GlUiRenderer::install(world, std::move(backend))) {
    state.SkipWithError("renderer shaders missing");
    return false;
  }
  if (!world.loadBuildSettings() || !world.loadSceneNow(scene)) {
    state.SkipWithError((scene + " did not load: " + world.lastLoadError()).c_str());
    return false;
  }
  return true;
}

}  // namespace ah::bench

#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/render/gl/GlContext.h"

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

}  // namespace ah::bench

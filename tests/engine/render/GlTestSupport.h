#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/PixelImage.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderer.h"

namespace ah::test {

inline std::string shaderDir() { return std::string(AH_BUILD_CONTENT) + "/shaders"; }

// Every render test draws headless. CI has Mesa, so a missing context is a failure with the
// driver's reasons, never a skip.
class GlTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 128;
  static constexpr int kHeight = 96;

  void SetUp() override {
    std::string error;
    HeadlessOptions options;
    options.width = kWidth;
    options.height = kHeight;
    context = GlContext::createHeadless(options, &error);
    ASSERT_TRUE(context) << "no headless OpenGL context: " << error;
    renderer = GlRenderer::create(*context, shaderDir());
    ASSERT_TRUE(renderer) << "renderer could not load its shaders from " << shaderDir();
  }
  void TearDown() override {
    renderer.reset();
    context.reset();
  }

  std::unique_ptr<GlContext> context;
  std::unique_ptr<GlRenderer> renderer;
};

inline int brightness(glm::u8vec4 c) { return c.x + c.y + c.z; }

// Largest difference between two colours' channels (alpha ignored).
inline int colourDistance(glm::u8vec4 a, glm::u8vec4 b) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return std::max({d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)});
}

}  // namespace ah::test

#pragma once

#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "engine/render/Primitives.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "engine/render/gl/ShaderProgram.h"
#include "tests/engine/render/GlTestSupport.h"

namespace ah::test {

// Draws a lit, tilted box over a coloured background into the main target, for full-screen
// shader passes to work on: a picture with edges, light and flat colour in it.
class GlPassTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    box = GlMesh::create(Primitives::box());
    ASSERT_TRUE(box);
    ViewParams view;
    view.view = ViewParams::lookAt({0, 0, -3}, {0, 0, 0});
    view.projection = ViewParams::perspective(60.0f, float(kWidth) / float(kHeight), 0.1f, 100.0f);
    view.clearColour = {0.2f, 0.3f, 0.4f, 1.0f};
    SceneLighting lighting;
    lighting.lights = {LightParams{LightType::Directional, {}, {0.3f, -0.5f, 1.0f}}};
    DrawItem b;
    b.mesh = box.get();
    b.world = glm::rotate(glm::mat4(1.0f), 0.6f, glm::vec3(1, 1, 0));
    const DrawItem items[] = {b};
    renderer->render(view, lighting, items);
  }
  void TearDown() override {
    box.reset();
    GlTest::TearDown();
  }

  // A colour target the size of the screen.
  std::unique_ptr<GlRenderTarget> screenTarget() const {
    RenderTargetSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.depth = false;
    return GlRenderTarget::create(s);
  }
  // The main target run through `shader` (a plain copy when null).
  PixelImage pass(const ShaderProgram* shader, const ShaderProperties& props) {
    auto target = screenTarget();
    renderer->blit(nullptr, target.get(), shader, props);
    return target->readPixels();
  }

  std::unique_ptr<GlMesh> box;
};

// Mean over the pixels of their largest channel difference.
inline double meanDistance(const PixelImage& a, const PixelImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) sum += colourDistance(a.at(x, y), b.at(x, y));
  return sum / (a.width * a.height);
}

}  // namespace ah::test

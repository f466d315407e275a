#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Primitives.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "engine/render/gl/GlTexture.h"
#include "engine/render/gl/ShaderProgram.h"
#include "tests/engine/render/GlTestSupport.h"

namespace ah {
namespace {

// Draws a lit, tilted box over a coloured background into the main target for the image
// effects' shaders to work on.
class ImageFxShaders : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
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
    test::GlTest::TearDown();
  }

  PixelImage pass(const ShaderProgram* shader, const ShaderProperties& props) {
    RenderTargetSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.depth = false;
    auto target = GlRenderTarget::create(s);
    renderer->blit(nullptr, target.get(), shader, props);
    return target->readPixels();
  }
  static double meanDistance(const PixelImage& a, const PixelImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) sum += test::colourDistance(a.at(x, y), b.at(x, y));
    return sum / (a.width * a.height);
  }

  std::unique_ptr<GlMesh> box;
};

TEST_F(ImageFxShaders, EachEffectChangesThePictureOnlyWhenTurnedUp) {
  const PixelImage clean = pass(nullptr, {});
  struct Case {
    const char* shader;
    std::vector<std::pair<const char*, float>> off, on;
  };
  const Case cases[] = {
      {"ImageFx/Noise",
       {{"_GrainIntensity", 0.0f},
        {"_ScanLineIntensity", 0.0f},
        {"_ScanLineCount", 240.0f},
        {"_Seed", 3.0f}},
       {{"_GrainIntensity", 0.5f},
        {"_ScanLineIntensity", 0.3f},
        {"_ScanLineCount", 24.0f},
        {"_Seed", 3.0f}}},
      {"ImageFx/Glitch",
       {{"_Intensity", 0.0f}, {"_BlockSize", 8.0f}, {"_ColorSplit", 0.05f}, {"_Seed", 5.0f}},
       {{"_Intensity", 1.0f}, {"_BlockSize", 8.0f}, {"_ColorSplit", 0.05f}, {"_Seed", 5.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    const ShaderProgram* shader = renderer->shader(c.shader);
    ASSERT_TRUE(shader);
    ShaderProperties off, on;
    for (auto [name, v] : c.off) off.setFloat(name, v);
    for (auto [name, v] : c.on) on.setFloat(name, v);
    EXPECT_LT(meanDistance(clean, pass(shader, off)), 1.0);
    EXPECT_GT(meanDistance(clean, pass(shader, on)), 8.0);
  }
}

TEST_F(ImageFxShaders, BloomKeepsOnlyTheBrightAndAddsItBack) {
  const PixelImage clean = pass(nullptr, {});
  ShaderProperties high;
  high.setFloat("_Threshold", 2.0f);  // nothing on screen is that bright
  const PixelImage none = pass(renderer->shader("ImageFx/BloomBright"), high);
  EXPECT_EQ(test::brightness(none.at(kWidth / 2, kHeight / 2)), 0);
  EXPECT_EQ(test::brightness(none.at(2, 2)), 0);

  // The background (0.2, 0.3, 0.4) is under a 0.5 threshold; the lit face may not be.
  ShaderProperties low;
  low.setFloat("_Threshold", 0.0f);
  const PixelImage all = pass(renderer->shader("ImageFx/BloomBright"), low);
  EXPECT_LT(meanDistance(clean, all), 2.0);

  // Blurring a picture softens its edges but keeps its overall light.
  ShaderProperties across;
  across.setVector("_Direction", {1, 0, 0, 0});
  const PixelImage blurred = pass(renderer->shader("ImageFx/BloomBlur"), across);
  EXPECT_GT(meanDistance(clean, blurred), 0.1);
  EXPECT_LT(meanDistance(clean, blurred), 10.0);

  // The combine adds the second picture on top, scaled.
  RenderTargetSettings s;
  s.width = kWidth;
  s.height = kHeight;
  s.depth = false;
  auto glow = GlRenderTarget::create(s);
  renderer->blit(nullptr, glow.get(), nullptr, {});
  ShaderProperties add;
  add.setTexture("_BloomTex", &glow->colourTexture());
  add.setFloat("_BloomIntensity", 0.0f);
  EXPECT_LT(meanDistance(clean, pass(renderer->shader("ImageFx/BloomCombine"), add)), 1.0);
  add.setFloat("_BloomIntensity", 1.0f);
  const PixelImage doubled = pass(renderer->shader("ImageFx/BloomCombine"), add);
  EXPECT_GT(test::brightness(doubled.at(2, 2)), test::brightness(clean.at(2, 2)) + 100);
}

}  // namespace
}  // namespace ah

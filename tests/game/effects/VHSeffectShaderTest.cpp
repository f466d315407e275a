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

// Draws a lit, tilted box over a coloured background into the main target, then runs the
// worn-tape shader over it with the values the pass starts from.
class VHSeffectShader : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    if (HasFatalFailure()) return;
    box = GlMesh::create(Primitives::box());
    tape = GlTexture::load(std::string(AH_BUILD_CONTENT) + "/textures/worn_tape.png");
    ASSERT_TRUE(box && tape);
    vhs = renderer->shader("Custom/VHSeffect");
    ASSERT_TRUE(vhs);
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
    tape.reset();
    test::GlTest::TearDown();
  }

  ShaderProperties startingValues() const {
    ShaderProperties p;
    p.setTexture("_SecondaryTex", tape.get());
    p.setFloat("_OffsetPosY", 0.0f);
    p.setFloat("_OffsetColor", 0.01f);
    p.setFloat("_OffsetDistortion", 480.0f);
    p.setFloat("_Intensity", 0.74f);
    p.setFloat("_OffsetNoiseX", 0.1f);
    p.setFloat("_OffsetNoiseY", -0.2f);
    return p;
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
  std::unique_ptr<GlTexture> tape;
  const ShaderProgram* vhs = nullptr;
};

TEST_F(VHSeffectShader, WearsThePictureAndEachValueShowsInIt) {
  const PixelImage clean = pass(nullptr, {});
  const PixelImage worn = pass(vhs, startingValues());
  EXPECT_GT(meanDistance(clean, worn), 10.0);

  // With no strength the clean picture comes through as it was.
  ShaderProperties off = startingValues();
  off.setFloat("_Intensity", 0.0f);
  EXPECT_LT(meanDistance(clean, pass(vhs, off)), 1.0);

  struct Change {
    const char* name;
    float value;
  };
  // Each property moves the picture on its own.
  for (const Change& c : {Change{"_OffsetNoiseX", -0.25f}, Change{"_OffsetNoiseY", 0.25f},
                          Change{"_OffsetPosY", 0.2f}, Change{"_OffsetColor", 0.05f},
                          Change{"_OffsetDistortion", 60.0f}}) {
    ShaderProperties p = startingValues();
    p.setFloat(c.name, c.value);
    EXPECT_GT(meanDistance(worn, pass(vhs, p)), 0.5) << c.name;
  }
}

}  // namespace
}  // namespace ah

#include <gtest/gtest.h>

#include <set>

#include "engine/render/Light.h"
#include "tests/engine/render/GlModelFixture.h"

namespace ah::test {
namespace {

// The cheaper drawing a software renderer gets: a smoothing pass instead of multisampling, a
// depth pre-pass. Both must leave the picture as it was (the pre-pass exactly).
class GlSoftwarePath : public GlModelTest {
 protected:
  // Overlapping lit and unlit shapes, one double-sided, under a point light and a spot.
  void buildScene() {
    makeCamera("Main Camera", Color(0.05f, 0.05f, 0.1f), {0, 1, -6});
    makeShape("floor", "primitive:plane", "Lit", Color(0.6f, 0.6f, 0.6f), {0, -1, 0});
    makeShape("back", "primitive:box", "Lit", Color(0.2f, 0.5f, 0.9f), {0.5f, 0, 3}, Vec3(3));
    makeShape("front", "primitive:sphere", "Lit", Color(0.9f, 0.4f, 0.2f), {-0.5f, 0, 0});
    makeShape("sign", "primitive:quad", "Unlit", Color(0.2f, 0.9f, 0.3f), {1, 0.5f, -1})
        .materials[0]
        ->setFloat("_DoubleSided", 1.0f);
    for (int i = 0; i < 2; ++i) {
      GameObject& o = world->make(i ? "spot" : "bulb");
      o.transform().setPosition({i ? -2.0f : 2.0f, 2, -1});
      o.transform().setEulerAngles({40, i ? 20.0f : 0.0f, 0});
      Light& l = o.addComponent<Light>();
      l.type = i ? LightKind::Spot : LightKind::Point;
      l.range = 10;
      l.intensity = 2;
      l.spotAngle = 60;
    }
  }
};

TEST_F(GlSoftwarePath, TheDepthPrepassChangesNoPixel) {
  buildScene();
  render().setAntiAliasing(0);
  backend->renderer().setDepthPrepass(false);
  frame();
  const PixelImage plain = frame();
  const int plainCalls = backend->lastFrameStats().drawCalls;
  backend->renderer().setDepthPrepass(true);
  const PixelImage prepassed = frame();
  ASSERT_EQ(plain.pixels.size(), prepassed.pixels.size());
  int differing = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) differing += colourDistance(plain.at(x, y), prepassed.at(x, y)) > 0;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(backend->lastFrameStats().drawCalls, plainCalls) << "the pre-pass is not a draw of the picture";
}

TEST_F(GlSoftwarePath, SmoothingStandsInForMultisamplingAndSoftensEdges) {
  buildScene();
  // Distinct colours along the sphere's and box's edges: a hard edge has none between.
  auto edgeShades = [&](const PixelImage& image) {
    std::set<uint32_t> shades;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const auto p = image.at(x, y);
        shades.insert((uint32_t(p.x) << 16) | (uint32_t(p.y) << 8) | p.z);
      }
    }
    return shades.size();
  };
  render().setAntiAliasing(0);
  frame();
  const PixelImage hard = frame();
  EXPECT_FALSE(backend->smoothedLastFrame());

  backend->setSmoothingInsteadOfMultisampling(true);
  render().setAntiAliasing(4);
  frame();
  const PixelImage smoothed = frame();
  EXPECT_TRUE(backend->smoothedLastFrame());
  EXPECT_EQ(context->msaaSamples(), 0) << "no multisampled screen is kept while smoothing";
  EXPECT_EQ(backend->lastFrameStats().targetsMade, 0) << "steady frames make no framebuffer";
  EXPECT_GT(edgeShades(smoothed), edgeShades(hard));
  // Away from edges nothing moves: the middle of the floor and of the box are as they were.
  for (const glm::ivec2 p : {glm::ivec2(kW / 2, kH - 4), glm::ivec2(kW / 2 + 10, kH / 2 - 12)}) {
    EXPECT_LE(colourDistance(hard.at(p.x, p.y), smoothed.at(p.x, p.y)), 2) << p.x << "," << p.y;
  }

  backend->setSmoothingInsteadOfMultisampling(false);
  frame();
  EXPECT_FALSE(backend->smoothedLastFrame());
  EXPECT_EQ(context->msaaSamples(), 4);
}

}  // namespace
}  // namespace ah::test

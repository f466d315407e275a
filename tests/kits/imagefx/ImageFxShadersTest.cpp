/*
 * Renders a scene picture through the image effect shaders and compares each result with a clean
 * pass made without a shader. The clean picture is taken inside the test, so no stored image is
 * needed. Most checks use the mean distance between two pictures; the bloom test also reads the
 * brightness of single pixels.
 */
#include <gtest/gtest.h>

#include "tests/engine/render/GlPassFixture.h"

namespace ah {
namespace {

using test::meanDistance;
using ImageFxShaders = test::GlPassTest;

TEST_F(ImageFxShaders, EachEffectChangesThePictureOnlyWhenTurnedUp) {
  const PixelImage clean = pass(nullptr, {});
  struct Case {
    const char* shader;
    std::vector<std::pair<const char*, float>> off, on;
  };
  // Noise and Glitch keep the same seed in both sets. Glitch also keeps its block size and colour
  // split, so its intensity alone has to silence it.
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
    // Two bounds are needed: a shader that alters the picture at zero strength fails the first,
    // and one that ignores its properties fails the second.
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
  // The lower bound fails a pass that merely copies its input, the upper one a pass that loses or
  // displaces the picture.
  EXPECT_GT(meanDistance(clean, blurred), 0.1);
  EXPECT_LT(meanDistance(clean, blurred), 10.0);

  // The combine adds the second picture on top, scaled.
  auto glow = screenTarget();
  renderer->blit(nullptr, glow.get(), nullptr, {});
  ShaderProperties add;
  add.setTexture("_BloomTex", &glow->colourTexture());
  // The second picture stays bound here, so zero intensity by itself must cancel it.
  add.setFloat("_BloomIntensity", 0.0f);
  EXPECT_LT(meanDistance(clean, pass(renderer->shader("ImageFx/BloomCombine"), add)), 1.0);
  add.setFloat("_BloomIntensity", 1.0f);
  const PixelImage doubled = pass(renderer->shader("ImageFx/BloomCombine"), add);
  EXPECT_GT(test::brightness(doubled.at(2, 2)), test::brightness(clean.at(2, 2)) + 100);
}

}  // namespace
}  // namespace ah

/*
 * Checks the drawing commands recorded for a camera with three image effects, without looking at
 * pixels. Each enabled effect adds a pass, each pass owns a run of blits in the frame's common
 * list, and a pass reads what the one before it wrote until the last writes the camera's target.
 * Rig builds the camera and effects, and a test must run w.frame() before reading the commands,
 * since they describe the last frame drawn.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "kits/imagefx/BloomEffect.h"
#include "kits/imagefx/GlitchEffect.h"
#include "kits/imagefx/NoiseEffect.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

struct Rig {
  test::TestWorld w;
  Camera* camera = nullptr;
  NoiseEffect* noise = nullptr;
  GlitchEffect* glitch = nullptr;
  BloomEffect* bloom = nullptr;
  std::shared_ptr<RenderTexture> target = RenderTexture::create(400, 200);

  Rig() {
    GameObject& o = w.make("camera");
    camera = &o.addComponent<Camera>();
    camera->targetTexture = target;
    // The order in which the effects are added is the order of their passes, so moving these lines
    // changes the expected chain.
    noise = &o.addComponent<NoiseEffect>();
    glitch = &o.addComponent<GlitchEffect>();
    bloom = &o.addComponent<BloomEffect>();
  }
  const FrameCommands& frame() { return w->system<RenderSystem>().lastFrame(); }
  // i counts within the pass: with firstBlit 2, blit(p, 1) is entry 3 of the frame's list. at()
  // throws on an index past the end.
  const BlitCommand& blit(const PassCommand& p, int i) {
    return frame().blits.at(static_cast<size_t>(p.firstBlit + i));
  }
};

TEST(ImageEffects, EachEffectDrawsThroughItsOwnShaderInComponentOrder) {
  Rig r;
  ASSERT_NE(r.noise->material(), nullptr);
  ASSERT_NE(r.glitch->material(), nullptr);
  ASSERT_NE(r.bloom->combineMaterial(), nullptr);
  EXPECT_EQ(r.noise->material()->shader().name(), "ImageFx/Noise");
  EXPECT_EQ(r.glitch->material()->shader().name(), "ImageFx/Glitch");
  EXPECT_TRUE(r.glitch->material()->shader().hasProperty("_ColorSplit"));

  r.w.frame();
  const CameraCommands& c = r.frame().cameras.at(0);
  ASSERT_EQ(c.passes.size(), 3u);
  EXPECT_EQ(c.passes[0].typeName, "NoiseEffect");
  EXPECT_EQ(c.passes[1].typeName, "GlitchEffect");
  EXPECT_EQ(c.passes[2].typeName, "BloomEffect");
  // Scene -> noise -> glitch -> bloom -> the camera's target.
  EXPECT_EQ(c.passes[0].source, c.target);
  EXPECT_EQ(c.passes[1].source, c.passes[0].destination);
  EXPECT_EQ(c.passes[2].source, c.passes[1].destination);
  EXPECT_EQ(c.passes[2].destination, r.target.get());
  // Noise and glitch take one blit each, so that blit must span the whole pass; bloom needs
  // several and has its own test.
  for (int i = 0; i < 2; ++i) {
    const PassCommand& p = c.passes[static_cast<size_t>(i)];
    ASSERT_EQ(p.blitCount, 1);
    EXPECT_EQ(r.blit(p, 0).source, p.source);
    EXPECT_EQ(r.blit(p, 0).destination, p.destination);
  }
  EXPECT_EQ(r.blit(c.passes[0], 0).material, r.noise->material());
  EXPECT_EQ(r.blit(c.passes[1], 0).material, r.glitch->material());
  EXPECT_FLOAT_EQ(r.noise->material()->getFloat("_GrainIntensity"), r.noise->grainIntensity);

  // The grain seed moves every frame.
  const float seed = r.noise->material()->getFloat("_Seed");
  // seed is a copy of the value from the first frame, so it can be compared once the next frame
  // has set a new one.
  r.w.frame();
  EXPECT_NE(r.noise->material()->getFloat("_Seed"), seed);
}

TEST(ImageEffects, BloomBlursTheBrightPartsSmallerAndAddsThemBack) {
  Rig r;
  r.noise->setEnabled(false);
  r.glitch->setEnabled(false);
  // Two rounds make 1 + 2 * 2 + 1 = 6 blits, and a downsample of 4 turns the 400 x 200 target into
  // a 100 x 50 glow.
  r.bloom->blurIterations = 2;
  r.bloom->downsample = 4;
  r.bloom->threshold = 0.6f;
  r.w.frame();
  const CameraCommands& c = r.frame().cameras.at(0);
  ASSERT_EQ(c.passes.size(), 1u);
  const PassCommand& p = c.passes[0];
  // Bright pass, two rounds of blur across and down, then the combine.
  ASSERT_EQ(p.blitCount, 6);
  const Material* expected[] = {r.bloom->brightMaterial(),   r.bloom->blurAcrossMaterial(),
                                r.bloom->blurDownMaterial(), r.bloom->blurAcrossMaterial(),
                                r.bloom->blurDownMaterial(), r.bloom->combineMaterial()};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.blit(p, i).material, expected[i]) << i;
  RenderTexture* glow = r.blit(p, 0).destination;
  EXPECT_EQ(r.blit(p, 0).source, p.source);
  EXPECT_EQ(glow->width(), 100);
  EXPECT_EQ(glow->height(), 50);
  // Blur across goes from glow to a second texture and blur down comes back, so after the round
  // the result is in glow again, which is the texture the combine reads.
  EXPECT_EQ(r.blit(p, 1).source, glow);
  EXPECT_EQ(r.blit(p, 2).destination, glow);
  EXPECT_NE(r.blit(p, 1).destination, glow);
  // The combine reads the picture and the blurred glow, and writes the pass's destination.
  EXPECT_EQ(r.blit(p, 5).source, p.source);
  EXPECT_EQ(r.blit(p, 5).destination, p.destination);
  auto bloomTex = r.bloom->combineMaterial()->getTexture("_BloomTex");
  ASSERT_TRUE(bloomTex);
  EXPECT_EQ(bloomTex->renderTexture().get(), glow);
  EXPECT_FLOAT_EQ(r.bloom->brightMaterial()->getFloat("_Threshold"), 0.6f);
  EXPECT_EQ(r.bloom->blurAcrossMaterial()->getVector("_Direction"), Vec4(1, 0, 0, 0));
  EXPECT_EQ(r.bloom->blurDownMaterial()->getVector("_Direction"), Vec4(0, 1, 0, 0));
}

TEST(ImageEffects, DisabledEffectsLeaveTheChainAtOnce) {
  Rig r;
  struct Case {
    bool noise, glitch, bloom;
    std::vector<std::string> passes;
  };
  const Case cases[] = {
      {true, true, true, {"NoiseEffect", "GlitchEffect", "BloomEffect"}},
      {false, true, false, {"GlitchEffect"}},
      {true, false, true, {"NoiseEffect", "BloomEffect"}},
      {false, false, false, {}},
  };
  // One rig serves the cases in turn, so effects are switched back on as well as off, and one
  // frame must be enough to show it.
  for (const Case& k : cases) {
    r.noise->setEnabled(k.noise);
    r.glitch->setEnabled(k.glitch);
    r.bloom->setEnabled(k.bloom);
    r.w.frame();
    const CameraCommands& c = r.frame().cameras.at(0);
    std::vector<std::string> got;
    for (const PassCommand& p : c.passes) got.push_back(p.typeName);
    EXPECT_EQ(got, k.passes);
    if (k.passes.empty()) {
      // Nothing in between: the scene is drawn straight into the target, no blit at all.
      EXPECT_EQ(c.target, r.target.get());
      EXPECT_TRUE(r.frame().blits.empty());
    } else {
      EXPECT_EQ(c.passes.back().destination, r.target.get());
    }
  }
}

}  // namespace
}  // namespace ah

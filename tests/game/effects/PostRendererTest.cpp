/*
 * Loads a camera with a PostRenderer from scene text and watches the values its pass writes into
 * the material, one frame at a time. Tape holds the loaded world and its material, while Expected
 * repeats the pass's arithmetic on a second Random with the same seed. The two agree only while
 * both make the same draws in the same order, so a change to the order of draws in the pass has to
 * be made in Expected::step as well.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "game/effects/PostRenderer.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera",
   "components": [{"type": "Camera"}, {"type": "PostRenderer", "texture": "textures/worn_tape.png"}]}]})";

struct Tape {
  test::TestWorld w;
  PostRenderer* post = nullptr;
  Material* m = nullptr;
  // gtest's ASSERT macros return from the function and cannot be used in a constructor, so the
  // load is checked with EXPECT. The pointers taken here belong to the world in w and are good
  // only as long as it is.
  Tape() {
    EXPECT_TRUE(w.loadSceneText(kScene)) << w.lastError();
    post = w->find("Main Camera")->getComponent<PostRenderer>();
    m = post->material();
  }
  float get(const char* name) const { return m->getFloat(name); }
};

// The values the pass carries between frames, and the draws it makes, worked out from a
// second random source seeded alike.
struct Expected {
  float posY = 0.0f, color = 0.01f, distortion = 480.0f, noiseX = 0.0f, noiseY = 0.0f;
  float jumpDraw = 0.0f;  // the share taken off a vertical jump this frame
  // The order of calls matters, since each draw moves the source on: noise X, noise Y, jump,
  // colour, distortion. Some draws happen only in their branch. The first frame, with posY 0 and
  // color 0.01, takes four draws when neither roll gives 1: two for noise, one jump roll and one
  // distortion roll. One draw more or less shifts every later value.
  void step(Random& r) {
    noiseX = r.range(-0.3f, 0.3f);
    noiseY = r.range(-0.3f, 0.3f);
    jumpDraw = 0.0f;
    if (posY > 0.0f) {
      jumpDraw = r.range(0.0f, posY);
      // With posY 0.008 and a draw of 0.003, 0.005 is left for the next frame.
      posY -= jumpDraw;
    } else if (posY < 0.0f) {
      jumpDraw = r.range(0.0f, -posY);
      posY += jumpDraw;
    } else if (r.range(0, 150) == 1) {
      // A new jump keeps its full size for this frame; the branches above start shrinking it on
      // the next.
      posY = r.range(-0.01f, 0.01f);
    }
    // The threshold is tested before the subtraction, so 0.0035 still drops to 0.0025. The roll
    // for a new burst is drawn only once the fade has ended.
    if (color > 0.003f) {
      color -= 0.001f;
    } else if (r.range(0, 400) == 1) {
      color = r.range(0.003f, 0.01f);
    }
    // The second draw is made only when the roll is 1. The starting 480 is gone after the first
    // step.
    distortion = r.range(0, 15) == 1 ? r.range(500.0f, 1000.0f) : 10000.0f;
  }
};

TEST(PostRenderer, MakesItsMaterialWithTheStartingValues) {
  Tape t;
  ASSERT_NE(t.m, nullptr);
  EXPECT_EQ(t.m->shader().name(), "Custom/VHSeffect");
  // The shader declares every value the pass writes.
  for (const char* p : {"_SecondaryTex", "_OffsetPosY", "_OffsetColor", "_OffsetDistortion",
                        "_Intensity", "_OffsetNoiseX", "_OffsetNoiseY"}) {
    EXPECT_TRUE(t.m->shader().hasProperty(p)) << p;
  }
  ASSERT_TRUE(t.m->getTexture("_SecondaryTex"));
  EXPECT_EQ(t.m->getTexture("_SecondaryTex")->assetName(), "textures/worn_tape.png");
  EXPECT_GT(t.m->getTexture("_SecondaryTex")->width(), 0);
  EXPECT_FLOAT_EQ(t.get("_OffsetPosY"), 0.0f);
  EXPECT_FLOAT_EQ(t.get("_OffsetColor"), 0.01f);
  EXPECT_FLOAT_EQ(t.get("_OffsetDistortion"), 480.0f);
  EXPECT_FLOAT_EQ(t.get("_Intensity"), 0.74f);

  // Each frame's picture goes once through that material to the screen.
  t.w.frame();
  const FrameCommands& f = t.w->system<RenderSystem>().lastFrame();
  ASSERT_EQ(f.cameras.at(0).passes.size(), 1u);
  const PassCommand& p = f.cameras[0].passes[0];
  ASSERT_EQ(p.blitCount, 1);
  // firstBlit is an index into the whole frame's blits, not into a list held by the pass.
  EXPECT_EQ(f.blits.at(static_cast<size_t>(p.firstBlit)).material, t.m);
  EXPECT_TRUE(p.destination->isScreen());
}

TEST(PostRenderer, ColourSeparationFadesOverTheFirstSevenFrames) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    Tape t;
    t.w->random().setSeed(seed);
    float previous = t.get("_OffsetColor");
    // The fade makes no draws, so every seed gives the same seven values, from 0.009 down to
    // 0.003. The loop ends there because at the threshold a roll may start a new burst.
    for (int frame = 1; frame <= 7; ++frame) {
      t.w.frame();
      EXPECT_NEAR(t.get("_OffsetColor"), 0.01f - 0.001f * static_cast<float>(frame), 1e-6f)
          << frame;
      EXPECT_LT(t.get("_OffsetColor"), previous);
      previous = t.get("_OffsetColor");
    }
  }
}

TEST(PostRenderer, FollowsTheRandomStepsFrameByFrame) {
  int jumps = 0, colourBursts = 0, distorted = 0, frames = 0;
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    Tape t;
    // Seeded after the scene has loaded, so draws made during loading cannot put the world out of
    // step with mirror.
    t.w->random().setSeed(seed);
    Random mirror(seed);
    Expected e;
    for (int frame = 1; frame <= 3000; ++frame) {
      // Kept from before the step, because the rules below depend on which branch the old values
      // chose.
      const float posBefore = e.posY, colorBefore = e.color;
      e.step(mirror);
      t.w.frame();
      ++frames;
      // Exact comparison works because both sides do the same float arithmetic on the same draws.
      // ASSERT stops at the first difference, as a slipped draw would make the following frames
      // fail too.
      ASSERT_EQ(t.get("_OffsetNoiseX"), e.noiseX) << "frame " << frame;
      ASSERT_EQ(t.get("_OffsetNoiseY"), e.noiseY) << "frame " << frame;
      ASSERT_EQ(t.get("_OffsetPosY"), e.posY) << "frame " << frame;
      ASSERT_EQ(t.get("_OffsetColor"), e.color) << "frame " << frame;
      ASSERT_EQ(t.get("_OffsetDistortion"), e.distortion) << "frame " << frame;

      // The rules themselves, whatever the draws were.
      const float p = t.get("_OffsetPosY");
      EXPECT_LE(std::abs(e.noiseX), 0.3f);
      EXPECT_LE(std::abs(e.noiseY), 0.3f);
      if (posBefore == 0.0f) {
        EXPECT_LE(std::abs(p), 0.01f);
        if (p != 0.0f) ++jumps;
      } else {
        // A jump shrinks towards 0 without crossing it, and is 0 only when the draw took it all.
        EXPECT_LE(std::abs(p), std::abs(posBefore));
        // The product is negative only if the offset changed sign.
        EXPECT_GE(p * posBefore, 0.0f);
        EXPECT_EQ(p == 0.0f, e.jumpDraw == std::abs(posBefore));
      }
      const float c = t.get("_OffsetColor");
      if (colorBefore > 0.003f) {
        EXPECT_NEAR(c, colorBefore - 0.001f, 1e-7f);
      } else if (c != colorBefore) {
        // At or below the threshold the value changes only through a burst, so any difference
        // counts as one.
        ++colourBursts;
        EXPECT_GE(c, 0.003f);
        EXPECT_LE(c, 0.01f);
      }
      const float d = t.get("_OffsetDistortion");
      if (d != 10000.0f) {
        ++distorted;
        EXPECT_GE(d, 500.0f);
        EXPECT_LE(d, 1000.0f);
      }
    }
  }
  // 12,000 frames: about 1 in 15 distorted, and jumps and colour bursts do come.
  EXPECT_NEAR(distorted, frames / 15, 120);
  EXPECT_GT(jumps, 10);
  EXPECT_GT(colourBursts, 3);
}

TEST(PostRenderer, AJumpOnEitherSideDecaysTowardsZero) {
  for (float start : {0.008f, -0.006f}) {
    SCOPED_TRACE(start);
    Tape t;
    // Sets the jump directly instead of waiting for a rare roll to start one.
    t.m->setFloat("_OffsetPosY", start);
    float previous = start;
    // A share drawn evenly leaves half on average, so twenty frames leave about a millionth. The
    // limit after the loop is far looser: 0.0004 for a start of 0.008.
    for (int frame = 0; frame < 20; ++frame) {
      t.w.frame();
      const float p = t.get("_OffsetPosY");
      EXPECT_LE(std::abs(p), std::abs(previous));
      EXPECT_GE(p * start, 0.0f);
      previous = p;
    }
    // Twenty random shares off it leave little.
    EXPECT_LT(std::abs(previous), std::abs(start) * 0.05f);
  }
}

}  // namespace
}  // namespace ah

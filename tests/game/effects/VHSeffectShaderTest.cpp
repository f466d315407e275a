#include <gtest/gtest.h>

#include "engine/render/gl/GlTexture.h"
#include "tests/engine/render/GlPassFixture.h"

namespace ah {
namespace {

using test::meanDistance;

// Runs the worn-tape shader over the box picture with the values the pass starts from.
class VHSeffectShader : public test::GlPassTest {
 protected:
  void SetUp() override {
    test::GlPassTest::SetUp();
    if (HasFatalFailure()) return;
    tape = GlTexture::load(std::string(AH_BUILD_CONTENT) + "/textures/worn_tape.png");
    ASSERT_TRUE(tape);
    vhs = renderer->shader("Custom/VHSeffect");
    ASSERT_TRUE(vhs);
  }
  void TearDown() override {
    tape.reset();
    test::GlPassTest::TearDown();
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

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/kits/fps/FpsRig.h"

namespace ah {
namespace {

using test::FpsRig;
using test::fpsRigScene;
using test::kFloor;

TEST(MouseLook, StoredSensitivityRule) {
  struct Case {
    const char* what;
    bool setIniLook;
    float stored;
    float expected;
  };
  const Case cases[] = {
      {"first run: keys written, default used", false, 0.0f, 3.0f},
      {"initialised with a stored value", true, 5.5f, 5.5f},
      {"initialised but stored 0.0 reads as unset", true, 0.0f, 3.0f},
      {"initialised but stored negative reads as unset", true, -2.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedPrefs prefs(PreferenceStore::inMemory());
    if (c.setIniLook) {
      ah::prefs().setInt("inilook", 1);
      ah::prefs().setFloat("senslook", c.stored);
    }
    test::TestWorld w;
    ASSERT_TRUE(w.loadSceneText(fpsRigScene(kFloor))) << w.lastError();
    w.frame();
    auto* look = w->findPath("FpsCamera")->getComponent<MouseLook>();
    EXPECT_FLOAT_EQ(look->sensitivity, c.expected);
    EXPECT_FLOAT_EQ(look->smoothedSensitivity, c.expected);
    EXPECT_EQ(ah::prefs().getInt("inilook"), 1);
    if (!c.setIniLook) {
      EXPECT_FLOAT_EQ(ah::prefs().getFloat("senslook"), 3.0f);
    }
  }
}

TEST(MouseLook, TurnsTheSameForTheSameMotionAtAnyFrameRate) {
  // 300 pixels of mouse travel spread over 0.5 s, at 30 and at 144 frames a second.
  float yaws[2];
  const float rates[2] = {30.0f, 144.0f};
  for (int k = 0; k < 2; ++k) {
    ScopedPrefs prefs(PreferenceStore::inMemory());
    test::TestWorld w(1.0f / rates[k]);
    ASSERT_TRUE(w.loadSceneText(fpsRigScene(kFloor))) << w.lastError();
    auto script = std::make_shared<ScriptedInput>();
    w->system<InputSystem>().setScript(script);
    const int frames = static_cast<int>(rates[k] * 0.5f);
    for (int f = 0; f < frames; ++f)
      script->add(f + 2, InputEvent::mouseMove(Vec2(640 + (f + 1) * 300.0f / frames, 360), Vec2(300.0f / frames, 0)));
    w.frames(frames + 3);
    yaws[k] = w->findPath("FpsCamera")->getComponent<MouseLook>()->yaw;
  }
  EXPECT_GT(yaws[0], 10.0f);
  EXPECT_NEAR(yaws[0], yaws[1], 0.01f);
}

TEST(MouseLook, PitchIsClampedAndTheBodyOnlyYaws) {
  FpsRig rig(fpsRigScene(kFloor));
  rig.w.frame();
  MouseLook& look = rig.look();
  look.addLook({0.0f, 100000.0f});  // far up
  look.addLook({500.0f, 0.0f});
  rig.w.frame();
  EXPECT_FLOAT_EQ(look.pitch, look.minPitch);
  const Vec3 body = rig.obj("Player").transform().forward();
  EXPECT_NEAR(body.y, 0.0f, 1e-5f);
  EXPECT_GT(rig.obj("FpsCamera").transform().forward().y, 0.9f);  // looking up
}

}  // namespace
}  // namespace ah

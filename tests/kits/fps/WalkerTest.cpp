/*
 * Drives an FPS rig over a floor scene with the W key and checks how far it walks in one second
 * and that it then stands still.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/kits/fps/FpsRig.h"

namespace ah {
namespace {

using test::FpsRig;
using test::fpsRigScene;
using test::kFloor;

TEST(Walker, WalksForwardWhileTheKeyIsHeldAndStops) {
  FpsRig rig(fpsRigScene(kFloor));
  rig.w.frames(5);
  const Vec3 start = rig.obj("Player").transform().position();
  rig.next(InputEvent::keyDown(Key::W));
  rig.w.runFor(1.0);
  const Vec3 moved = rig.obj("Player").transform().position();
  EXPECT_NEAR(moved.z - start.z, rig.walker().walkSpeed * 1.0f, 0.4f);
  EXPECT_NEAR(moved.y, 0.0f, 0.05f);
  rig.next(InputEvent::keyUp(Key::W));
  // The 0.3 seconds let the walker come to rest, so slowing down after the release is not measured
  // as drift.
  rig.w.runFor(0.3);
  const Vec3 stopped = rig.obj("Player").transform().position();
  rig.w.runFor(1.0);
  EXPECT_NEAR(glm::distance(stopped, rig.obj("Player").transform().position()), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace ah

/*
 * Runs the player's visible body in the kit's room and checks it from two sides: what the renderer
 * was told to draw, and where the head ends up. The first test flips the camera between views and
 * counts the body's draw commands in the last frame. The second presses the stance keys and waits
 * for the blend to finish before measuring, since the pose changes over time.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "kits/fps/PlayerBody.h"
#include "tests/kits/fps/KitRoom.h"

namespace ah {
namespace {

using test::KitRoom;

// How many of the body's renderers the last frame drew with the main camera, and as shadows.
struct Seen {
  int drawn = 0, shadows = 0;
};
// Counts draw commands whose renderer hangs below the body's root, adding each true as 1. A
// command may carry no renderer, hence the null test first. Other cameras are skipped, so what the
// weapon camera draws does not count as the body being seen.
Seen seen(KitRoom& room, PlayerBody& body) {
  Seen s;
  const FrameCommands& f = room.w->system<RenderSystem>().lastFrame();
  auto ours = [&](const DrawCommand& d) {
    return d.renderer && d.renderer->transform().isChildOf(body.root()->transform());
  };
  for (const CameraCommands& c : f.cameras) {
    if (c.name != "Main Camera") continue;
    for (const DrawCommand& d : c.draws) s.drawn += ours(d);
  }
  for (const DrawCommand& d : f.shadowCasters) s.shadows += ours(d);
  return s;
}

TEST(PlayerBody, SeenOnlyInThirdPersonAndCastsAShadowInBoth) {
  KitRoom room;
  room.obj("Sun").getComponent<Light>()->shadows = true;
  room.place({0, 0, -10}, 180.0f);
  PlayerBody& body = *room.player().getComponent<PlayerBody>();
  ASSERT_NE(body.root(), nullptr);
  auto& cam = *room.obj("FpsRig/FpsCamera/Main Camera").getComponent<CameraController>();
  Camera& hands = *room.obj("FpsRig/FpsCamera/Main Camera/WeaponCamera").getComponent<Camera>();
  const int parts = static_cast<int>(body.root()->getComponentsInChildren<MeshRenderer>().size());
  EXPECT_GE(parts, 12) << "torso, head, arms and legs";

  struct Step {
    const char* what;
    bool thirdPerson;
    bool drawn;
  };
  for (const Step& s : {Step{"first person", false, false}, Step{"third person", true, true},
                        Step{"back to first person", false, false}}) {
    SCOPED_TRACE(s.what);
    cam.thirdPerson = s.thirdPerson;
    room.w.frames(2);
    EXPECT_EQ(body.shown(), s.thirdPerson);
    const Seen now = seen(room, body);
    EXPECT_EQ(now.drawn > 0, s.drawn);
    // Shadows must match the full number of parts in either view, while the camera's count need
    // only be above zero, as it may not have all parts in view.
    EXPECT_EQ(now.shadows, parts);
    EXPECT_EQ(hands.enabled(), !s.thirdPerson) << "the first-person hands only in first person";
  }
}

TEST(PlayerBody, TurnsWithTheLookAndBendsWithTheStance) {
  KitRoom room;
  room.place({0, 0, -10}, 90.0f);
  PlayerBody& body = *room.player().getComponent<PlayerBody>();
  GameObject& head = *body.part("Head");
  // Measured from the feet, so the figure gives the posture and not the height of the floor.
  auto headHeight = [&] { return head.transform().position().y - room.feet().y; };
  room.w.frames(2);
  // A yaw of 90 degrees turns +z to +x, so a forward x near 1 means the body follows the look.
  const Vec3 facing = body.root()->transform().forward();
  EXPECT_NEAR(facing.x, 1.0f, 0.02f) << "facing the look's yaw";
  const float standing = headHeight();
  EXPECT_GT(standing, 1.5f);

  room.tap(Key::C);
  room.w.runFor(0.6);
  EXPECT_NEAR(body.crouchAmount(), 1.0f, 0.01f);
  EXPECT_LT(headHeight(), standing - 0.3f);
  EXPECT_GT(headHeight(), 0.8f);

  room.tap(Key::Z);
  room.w.runFor(0.8);
  EXPECT_NEAR(body.proneAmount(), 1.0f, 0.01f);
  EXPECT_LT(headHeight(), 0.4f) << "lying on the floor";
  // Lying along the look: the head ahead of the feet.
  const Vec3 ahead = head.transform().position() - room.feet();
  EXPECT_GT(ahead.x, 0.5f);

  // Pressing the same key again goes from lying to fully upright: the crouch taken up earlier must
  // be gone as well, with the head back at its first height.
  room.tap(Key::Z);
  room.w.runFor(1.0);
  EXPECT_NEAR(body.proneAmount(), 0.0f, 0.01f);
  EXPECT_NEAR(body.crouchAmount(), 0.0f, 0.01f);
  EXPECT_NEAR(headHeight(), standing, 0.02f);
}

}  // namespace
}  // namespace ah

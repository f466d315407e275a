/*
 * Drops the player on pads with different ground tags and checks what each landing does to its
 * outschool and ventilation flags and to the ending object. Ground adds a Footsteps component to a
 * PlayerRig whose level holds the pads, and standAt moves the player from one to the next. The
 * flags carry over between landings, so the order of the steps matters.
 */
#include <string>
#include <vector>

#include "kits/fps/Footsteps.h"
#include "tests/game/player/PlayerRig.h"

namespace ah {
namespace {

using test::PlayerRig;
using test::playerRigScene;

// Pads of each ground tag on the plain floor, 4 m apart along x, and the ending object.
std::string groundScene() {
  std::string level = R"({"name": "finaltext", "active": false})";
  const char* tags[] = {"Dirt", "Metal", "Wood", "Stone", "Water"};
  // In tag order the centres are at x 4, 8, 12, 16 and 20, the values the tests hand to standAt.
  for (int i = 0; i < 5; ++i) {
    level += fmt::format(
        R"(, {{"name": "{0}", "tag": "{0}", "position": [{1}, 0, 0], "scale": [2, 0.1, 2], "components": [{{"type": "BoxCollider"}}]}})",
        tags[i], 4 * (i + 1));
  }
  return level;
}

struct Ground {
  PlayerRig r;
  // The rig is built without its first frame, so Footsteps and its clips are on the player before
  // anything steps.
  explicit Ground(bool metalClip = true)
      : r(playerRigScene(groundScene(), R"("finaltext": "finaltext")"), false) {
    // Every landing clip but, if asked, the metal one.
    auto& f = r.w->find("Player")->addComponent<Footsteps>();
    std::string error;
    f.dirtLanding = AudioClip::loadAsset("sounds/land_dirt.wav", error);
    f.woodLanding = AudioClip::loadAsset("sounds/land_wood.wav", error);
    f.stoneLanding = AudioClip::loadAsset("sounds/land_stone.wav", error);
    f.waterLanding = AudioClip::loadAsset("sounds/land_water.wav", error);
    if (metalClip) f.metalLanding = AudioClip::loadAsset("sounds/land_metal.wav", error);
    r.w.frame();
  }
  // Puts the player on a pad (x of its centre; 0 is the untagged floor) and lets it settle.
  void standAt(float x) {
    r.walker().Teleport(Vec3(x, 0.2f, 0));
    r.w.runFor(0.3);
  }
};

TEST(PlayerGround, OutsideAndTheDuctsFollowTheGroundTag) {
  struct Step {
    const char* where;
    float x;
    bool outschool, ventilation;
  };
  // The rows build on one another: dirt sets outschool, metal sets both flags, the untagged floor
  // clears both, and wood, stone and water leave them alone.
  const Step walk[] = {
      {"a classroom floor", 0, false, false}, {"wood", 12, false, false},
      {"stone", 16, false, false},           {"dirt", 4, true, false},
      {"water keeps them", 20, true, false}, {"stone keeps them", 16, true, false},
      {"back inside", 0, false, false},      {"metal", 8, true, true},
      {"wood keeps them", 12, true, true},   {"inside again", 0, false, false},
  };
  Ground g;
  FPSPlayer& p = g.r.player();
  for (const Step& s : walk) {
    g.standAt(s.x);
    ASSERT_TRUE(g.r.walker().grounded) << s.where;
    EXPECT_EQ(p.outschool, s.outschool) << s.where;
    EXPECT_EQ(p.ventilation, s.ventilation) << s.where;
  }
  EXPECT_FALSE(g.r.obj("finaltext").activeSelf()) << "no ball, no ending";
}

TEST(PlayerGround, TheBallOnDirtEndsTheGameAndDroppingItFirstDoesNot) {
  Ground g;
  FPSPlayer& p = g.r.player();
  p.havesoccerball = true;
  g.standAt(12);
  EXPECT_FALSE(g.r.obj("finaltext").activeSelf());
  p.havesoccerball = false;
  g.standAt(4);
  EXPECT_FALSE(g.r.obj("finaltext").activeSelf());
  // Leaves the dirt before the ball is given, so the last step is a fresh landing on it.
  g.standAt(0);
  p.havesoccerball = true;
  g.standAt(4);
  EXPECT_TRUE(g.r.obj("finaltext").activeSelf());
}

TEST(PlayerGround, AMissingLandingClipLeavesTheFlags) {
  Ground g(false);
  FPSPlayer& p = g.r.player();
  g.standAt(4);
  ASSERT_TRUE(p.outschool);
  // Outschool is already true from the dirt, so ventilation is the flag that shows whether the
  // metal counted.
  g.standAt(8);
  EXPECT_TRUE(p.outschool);
  EXPECT_FALSE(p.ventilation) << "metal without its clip changes nothing";
}

}  // namespace
}  // namespace ah

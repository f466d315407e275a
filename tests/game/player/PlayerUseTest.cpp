/*
 * Tests what the use key and the look direction do: picking up, ordering followers, choosing the
 * reticle picture, marking a backstab, and the flags the characters' rules read. Each test
 * describes its objects as JSON, lets Use build a PlayerRig around them and run half a second,
 * then turns the camera, changes fields or presses E and steps frames. UseCounter is a component
 * the scenes can name; it records the messages that reach it. When a check is made matters,
 * because orders act in the frame of the press but pick-ups only in the frame after the release.
 */
#include <string>

#include "engine/ui/Text.h"
#include "game/opponents/CharacterDamage.h"
#include "game/opponents/NpcRulesPlayer.h"
#include "game/world/DoorScript.h"
#include "kits/fps/MouseLook.h"
#include "kits/fps/NpcController.h"
#include "kits/fps/NpcRegistry.h"
#include "tests/game/player/PlayerRig.h"

namespace ah {

// Counts what the use ray sends to the object it hit.
class UseCounter final : public Behaviour {
  AH_COMPONENT(UseCounter, Behaviour)
 public:
  int pickUps = 0;
  int activations = 0;
  // Null until the first pick-up; afterwards the object the message named as the player.
  GameObject* from = nullptr;
  void PickUpItem(GameObject& player) {
    ++pickUps;
    from = &player;
  }
  void ActivateObject() { ++activations; }
};
// Gives the two methods the names under which a message can find them. Without these entries the
// counts would stay at 0 even if the ray hit.
void UseCounter::reflect(TypeBuilder<UseCounter>& t) {
  t.method("PickUpItem", &UseCounter::PickUpItem);
  t.method("ActivateObject", &UseCounter::ActivateObject);
}
AH_REGISTER_COMPONENT(UseCounter);

namespace {

using test::PlayerRig;
using test::playerRigScene;

// A usable box 1.5 m in front of the eyes; its parent hears the messages.
constexpr const char* kUsable = R"({"name": "Crate", "components": [{"type": "UseCounter"}], "children": [
  {"name": "Lid", "tag": "Usable", "position": [0, 1.6, 1.5], "scale": [0.5, 0.5, 0.5],
   "components": [{"type": "BoxCollider"}]}]})";

// A rig with its objects in front of the player. The constructor's half second lets the player
// settle and the first use ray choose a picture, so a test can check the reticle at once.
struct Use {
  PlayerRig r;
  explicit Use(const std::string& level = kUsable, const std::string& player = "",
               const std::string& weapons = "", const std::string& order = "[]")
      : r(playerRigScene(level, player, weapons, order)) {
    r.w.runFor(0.5);
  }
  FPSPlayer& p() { return r.player(); }
  UseCounter& crate() { return *r.obj("Crate").getComponent<UseCounter>(); }
  // The rig gives each reticle its own texture, so the path tells which was chosen: particle_dot
  // is the aiming one, wood pickup, metal swap, brick no pickup, grass move and dirt stop.
  std::string picture() { return p().CrosshairGuiTexture->texture; }
  std::string hint() { return r.obj("Hud/Hint").getComponent<Text>()->text; }
  // Key down and key up lie `seconds` apart: the press frame counts as part of the time, so one
  // frame is taken off the wait. With frames of 1/60 s, hold(0.2) steps 12 frames with the key
  // down and releases it in the 13th. It returns right after the release frame, before a tap is
  // acted on.
  void hold(double seconds) {
    r.next(InputEvent::keyDown(Key::E));
    r.w.frame();
    r.w.runFor(seconds - r.w.frameTime());
    r.next(InputEvent::keyUp(Key::E));
    r.w.frame();
  }
};

TEST(PlayerUse, ATapWithinFourTenthsOfASecondPicksUpAndALongPressDoesNot) {
  Use u;
  EXPECT_EQ(u.picture(), "textures/wood.png") << "the pickup picture while aiming at it";
  EXPECT_TRUE(u.p().crosshairTextureState);
  // Longer than 0.4 s, so not a tap. The three extra frames make sure a late pick-up would be
  // seen.
  u.hold(0.5);
  u.r.w.frames(3);
  EXPECT_EQ(u.crate().pickUps, 0);
  u.hold(0.2);
  EXPECT_EQ(u.crate().pickUps, 0) << "acted on in the frame after the release";
  u.r.w.frame();
  EXPECT_EQ(u.crate().pickUps, 1);
  EXPECT_EQ(u.crate().activations, 1);
  EXPECT_EQ(u.crate().from, u.r.w->find("Player"));
  // Once the tap is used, the field no longer holds the time of the press.
  EXPECT_EQ(u.p().usePressTime, -8);
  EXPECT_TRUE(u.r.walker().cancelSprint || !u.r.walker().sprinting);
  u.r.w.runFor(1);
  EXPECT_EQ(u.crate().pickUps, 1) << "the tap is used up";
  u.hold(0.3);
  u.r.w.frame();
  EXPECT_EQ(u.crate().pickUps, 2);
}

TEST(PlayerUse, BusyFeetOrHandsDoNothingAndPutTheAimingReticleBack) {
  struct Case {
    const char* what;
    bool forward;
    float sprintStoppedAgo;  // seconds; large: long ago
    bool holding;
  };
  // One row for each reason to refuse. 100 seconds puts the last sprint far enough back that it
  // cannot be the cause in the other two rows.
  for (const Case& c : {Case{"running forward", true, 100, false},
                        Case{"just after a sprint", false, 0.3f, false},
                        Case{"holding an object", false, 100, true}}) {
    SCOPED_TRACE(c.what);
    Use u;
    if (c.forward) {
      // W is not released, so the player is still moving forward during the tap below.
      u.r.next(InputEvent::keyDown(Key::W));
      u.r.w.frame();
    }
    u.r.walker().holdingObject = c.holding;
    u.r.walker().sprintStopTime = Time::time() - c.sprintStoppedAgo;
    u.r.w.frame();
    EXPECT_EQ(u.picture(), "textures/particle_dot.png");
    EXPECT_FALSE(u.p().crosshairTextureState);
    // The hold moves the clock on, so the stop time is shifted by one frame: in the first frame of
    // the hold the sprint is then 0.3 s old again.
    u.r.walker().sprintStopTime = Time::time() - c.sprintStoppedAgo + u.r.w.frameTime();
    u.hold(0.1);
    // Set again because the tap is acted on in the next frame. Left alone, the sprint would be
    // over 0.4 s old by then, 0.3 plus the 0.1 of the hold, and the case would no longer be "just
    // after a sprint".
    u.r.walker().sprintStopTime = Time::time() - c.sprintStoppedAgo;
    u.r.w.frame();
    EXPECT_EQ(u.crate().pickUps, 0);
  }
}

TEST(PlayerUse, WhileHiddenNothingIsUsableAndFriendsShowTheAimingReticle) {
  // Bob stands to the side at x 1.2, z 1.5, so a yaw of atan(1.2 / 1.5) = 38.66 degrees faces him,
  // while the crate stays straight ahead.
  Use u(std::string(kUsable) +
        R"(, {"name": "Bob", "layer": 13, "position": [1.2, 0, 1.5], "components": [
          {"type": "NpcController", "factionNumber": 1, "followOnUse": true}, {"type": "BoxCollider", "size": [0.4, 3.4, 0.4]}]})");
  u.p().hidden = true;
  u.r.w.frame();
  EXPECT_EQ(u.picture(), "textures/particle_dot.png");
  u.hold(0.1);
  u.r.w.frame();
  EXPECT_EQ(u.crate().pickUps, 0);
  // Turned to the friend: still the plain reticle, and no order.
  u.r.obj("FpsCamera").getComponent<MouseLook>()->setLook(38.66f, 0);
  u.r.w.frame();
  // The ray still finds the friend while the player is hidden; only the picture and the order are
  // held back.
  EXPECT_EQ(u.p().AIComponent.get(), u.r.obj("Bob").getComponent<NpcController>());
  EXPECT_EQ(u.picture(), "textures/particle_dot.png");
  u.hold(0.1);
  EXPECT_FALSE(u.r.obj("Bob").getComponent<NpcController>()->followPlayer);
}

TEST(PlayerUse, FriendsFollowOrStayAtThePressAndShowWhichTheyWillDo) {
  // The enemy at x 1.5, z 1.0 is faced with a yaw of atan(1.5 / 1.0) = 56.3 degrees. The boxes are
  // 3.4 high around the feet, so they reach 1.7, just above the eyes at 1.6, and a level look hits
  // them.
  Use u(R"({"name": "Bob", "layer": 13, "position": [0, 0, 1.5], "components": [
          {"type": "NpcController", "factionNumber": 1, "followOnUse": true}, {"type": "BoxCollider", "size": [0.4, 3.4, 0.4]}]},
        {"name": "Enemy", "layer": 13, "position": [1.5, 0, 1.0], "components": [
          {"type": "NpcController", "factionNumber": 2}, {"type": "BoxCollider", "size": [0.4, 3.4, 0.4]}]})");
  NpcController& bob = *u.r.obj("Bob").getComponent<NpcController>();
  EXPECT_EQ(u.picture(), "textures/grass.png") << "follow me";
  u.r.next(InputEvent::keyDown(Key::E));
  u.r.w.frame();
  EXPECT_TRUE(bob.followPlayer) << "ordered at the press itself";
  // An order switches following on or off, so a second one during the same press would turn it off
  // again.
  u.r.w.runFor(0.5);
  EXPECT_TRUE(bob.followPlayer) << "one order a press";
  EXPECT_EQ(u.picture(), "textures/dirt.png") << "stop following";
  u.r.next(InputEvent::keyUp(Key::E));
  u.r.w.frame();
  // A new press flips the order back; no further frame is needed, since it acts at the press and
  // not at the release.
  u.hold(0.1);
  EXPECT_FALSE(bob.followPlayer);
  // A friend that does not follow on use, or is switched off, gets the aiming reticle.
  bob.followOnUse = false;
  u.r.w.frame();
  EXPECT_EQ(u.picture(), "textures/particle_dot.png");
  bob.followOnUse = true;
  bob.setEnabled(false);
  u.r.w.frame();
  EXPECT_EQ(u.picture(), "textures/particle_dot.png");
  // A hostile one too.
  u.r.obj("FpsCamera").getComponent<MouseLook>()->setLook(56.3f, 0);
  u.r.w.frame();
  EXPECT_EQ(u.p().AIComponent.get(), u.r.obj("Enemy").getComponent<NpcController>());
  EXPECT_EQ(u.picture(), "textures/particle_dot.png");
}

TEST(PlayerUse, DoorPicturesAndHintsFollowTheLock) {
  struct Case {
    const char* what;
    const char* keySystem;
    const char* picture;
    const char* hint;
  };
  const Case cases[] = {
      {"locked, needs a key", R"({"enabled": true, "isUnlock": false})", "textures/metal.png", "entrance door key"},
      {"unlocked with its key", R"({"enabled": true, "isUnlock": true})", "textures/brick.png", ""},
      {"no lock", R"({"enabled": false})", "textures/brick.png", ""},
  };
  // The ray hits Handle, while the DoorScript sits two levels up on Door, so the player has to
  // find the script through the parents. The door's own two textures decide the picture: metal for
  // locked, brick for one that can be opened.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use u(std::string(R"({"name": "Door", "components": [{"type": "DoorScript", "keySystem": )") + c.keySystem +
          R"(, "ammoPickupReticle": "textures/brick.png", "ammoPickupReticle2": "textures/metal.png",
          "textaim": "entrance door key"}], "children": [{"name": "Leaf", "children": [
          {"name": "Handle", "tag": "Usable", "position": [0, 1.6, 1.5], "components": [{"type": "BoxCollider"}]}]}]})");
    // A leftover text, so an empty hint afterwards proves that it was cleared and not just never
    // written.
    u.r.obj("Hud/Hint").getComponent<Text>()->text = "stale";
    u.r.w.frame();
    EXPECT_TRUE(u.p().aimingobj);
    EXPECT_EQ(u.picture(), c.picture);
    EXPECT_EQ(u.hint(), c.hint);
    // Looking away clears the door mark and the hint.
    u.r.obj("FpsCamera").getComponent<MouseLook>()->setLook(180, 0);
    u.r.w.frame();
    EXPECT_FALSE(u.p().aimingobj);
    EXPECT_EQ(u.hint(), "");
    EXPECT_EQ(u.picture(), "textures/particle_dot.png");
  }
}

TEST(PlayerUse, WeaponPickupPictures) {
  struct Case {
    const char* what;
    int maxWeapons;
    int number;  // 0 the gun in hand, 1 the rifle not owned
    bool removeOnUse;
    bool swap;
    const char* picture;
  };
  // Concrete is the pickup's own reticleTexture, shown when neither special picture applies. An
  // owned weapon that is not removed on use gives brick, with or without room; a weapon not owned
  // gives metal only when the hands are full and useSwapReticle is on.
  const Case cases[] = {
      {"full, a weapon not owned", 1, 1, true, true, "textures/metal.png"},
      {"full, no swap picture wanted", 1, 1, true, false, "textures/concrete.png"},
      {"full, the weapon owned and kept on use", 1, 0, false, true, "textures/brick.png"},
      {"room left, owned and kept", 5, 0, false, true, "textures/brick.png"},
      {"room left, owned, removed on use", 5, 0, true, true, "textures/concrete.png"},
      {"room left, not owned", 5, 1, true, true, "textures/concrete.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Braces are doubled because fmt reads single ones as places for values; a bool is printed as
    // true or false, which is valid JSON.
    Use u(fmt::format(R"({{"name": "Rack", "tag": "Usable", "position": [0, 1.6, 1.5], "components": [
            {{"type": "BoxCollider"}}, {{"type": "WeaponPickup", "weaponNumber": {}, "removeOnUse": {},
            "reticleTexture": "textures/concrete.png"}}]}})", c.number, c.removeOnUse),
          fmt::format(R"("useSwapReticle": {})", c.swap),
          R"({"name": "Gun", "components": [{"type": "Weapon", "owned": true}]},
             {"name": "Rifle", "components": [{"type": "Weapon"}]})",
          R"(["FpsCamera/Main Camera/Weapons/Pivot/WeaponHand/Gun", "FpsCamera/Main Camera/Weapons/Pivot/WeaponHand/Rifle"])");
    // The limit is changed after the scene has started, so the inventory has to count again before
    // the frame that picks the picture. With a limit of 1 the owned gun alone fills it.
    u.r.inventory().maxWeapons = c.maxWeapons;
    u.r.inventory().recount();
    u.r.w.frame();
    EXPECT_EQ(u.picture(), c.picture);
  }
}

TEST(PlayerUse, BackstabNeedsAMeleeWeaponBehindALivingEnemy) {
  struct Case {
    const char* what;
    float swingDelay;
    bool behind;
    float health;
    bool throughHitLocation;
    bool expected;
  };
  // The first row has everything a backstab needs. The second reaches the enemy through a hit
  // location, and the other three each take one condition away: the side, the melee weapon or the
  // enemy's life.
  const Case cases[] = {
      {"knife behind", 0.3f, true, 100, false, true},
      {"knife behind, aimed at a hit location", 0.3f, true, 100, true, true},
      {"knife in front", 0.3f, false, 100, false, false},
      {"pistol behind", 0, true, 100, false, false},
      {"knife behind a dead one", 0.3f, true, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In the hit location form the enemy itself has no collider. The ray can only hit Torso, whose
    // LocationDamage leads back to the enemy's controller.
    const std::string body = c.throughHitLocation
        ? R"({"name": "Enemy", "position": [0, 0, 1.5], "components": [
            {"type": "NpcController", "factionNumber": 2}, {"type": "CharacterDamage", "hitPoints": HP}],
            "children": [{"name": "Torso", "layer": 13, "components": [{"type": "BoxCollider", "size": [0.4, 3.4, 0.4]},
              {"type": "LocationDamage", "AIComponent": "Enemy"}]}]})"
        : R"({"name": "Enemy", "layer": 13, "position": [0, 0, 1.5], "components": [
            {"type": "NpcController", "factionNumber": 2}, {"type": "CharacterDamage", "hitPoints": HP},
            {"type": "BoxCollider", "size": [0.4, 3.4, 0.4]}]})";
    std::string level = body;
    // The text HP stands where the number goes; 100 becomes 100.000000, which JSON reads as the
    // same value.
    level.replace(level.find("HP"), 2, std::to_string(c.health));
    Use u(level, "",
          fmt::format(R"({{"name": "Knife", "components": [{{"type": "Weapon", "owned": true, "meleeSwingDelay": {}}}]}})",
                      c.swingDelay),
          R"(["FpsCamera/Main Camera/Weapons/Pivot/WeaponHand/Knife"])");
    NpcController& enemy = *u.r.obj("Enemy").getComponent<NpcController>();
    // Side and health are set by hand after the half second the rig has run, so the frame below
    // judges exactly the values of this row.
    enemy.playerIsBehind = c.behind;
    u.r.obj("Enemy").getComponent<CharacterDamage>()->hitPoints = c.health;
    u.r.w.frame();
    EXPECT_EQ(u.p().canBackstab, c.expected);
    // A swing delay above 0 is what makes the weapon a melee one; for the pistol nothing is
    // expected of AIComponent.
    if (c.swingDelay > 0) {
      EXPECT_EQ(u.p().AIComponent.get(), &enemy);
    }
    EXPECT_EQ(u.picture(), "textures/particle_dot.png") << "a hostile gets the aiming reticle";
  }
}

TEST(PlayerUse, FollowersAreSentWhereThePlayerLooksAtMostEveryHalfSecond) {
  Use u(R"({"name": "NPC Manager", "components": [{"type": "NpcRegistry"}]},
           {"name": "Bob", "layer": 13, "position": [6, 0, -6], "components": [
             {"type": "NpcController", "factionNumber": 1, "followOnUse": true, "followPlayer": true,
              "npcRegistry": "NPC Manager"}]})");
  NpcController& bob = *u.r.obj("Bob").getComponent<NpcController>();
  // Each order leaves its point on the follower (and stops its following): read and re-arm.
  auto ordered = [&bob] {
    // The zero vector stands for "no order", which works because the spot looked at lies well away
    // from the origin.
    const bool sent = bob.orderedPoint != Vec3(0);
    bob.orderedPoint = Vec3(0);
    // An order ends the following, so without this the next press would find no follower to send.
    bob.followPlayer = true;
    return sent;
  };
  // Looking down at the floor 2.77 m ahead, out of reach.
  u.r.obj("FpsCamera").getComponent<MouseLook>()->setLook(0, 30);
  // With the eyes at 1.6 and the look 30 degrees down, the ray meets the floor 1.6 / tan(30) =
  // 2.77 m ahead, or 3.2 m along the ray.
  u.r.w.frame();
  ASSERT_EQ(u.p().NPCRegistryComponent.get(), u.r.obj("NPC Manager").getComponent<NpcRegistry>());
  u.r.next(InputEvent::keyDown(Key::E));
  u.r.w.frame();
  EXPECT_NEAR(bob.orderedPoint.z, 1.6f / std::tan(glm::radians(30.0f)), 0.1f);
  EXPECT_TRUE(ordered()) << "at the press itself";
  u.r.w.runFor(1);
  EXPECT_FALSE(ordered()) << "holding on sends them once";
  // Over a second has passed since the first order, so the half-second limit does not stop this
  // press.
  u.r.next(InputEvent::keyUp(Key::E));
  u.r.w.frame();
  u.r.next(InputEvent::keyDown(Key::E));
  u.r.w.frame();
  EXPECT_TRUE(ordered()) << "a new press sends them again";
  u.r.next(InputEvent::keyUp(Key::E));
  u.r.w.frame();
  u.r.next(InputEvent::keyDown(Key::E));
  u.r.w.frame();
  EXPECT_FALSE(ordered()) << "within half a second of the last order";
  // The limit runs out while the key is held, and still nothing is sent: a press refused at its
  // start is not made up for later.
  u.r.w.runFor(0.5);
  EXPECT_FALSE(ordered()) << "still the same press";
}

TEST(PlayerUse, TheCharactersRulesSeeThePlayersFlags) {
  Use u;
  // The rules see the player only through this type, so the test changes fields on FPSPlayer and
  // reads the answers here.
  auto* rules = u.r.w->find("Player")->getComponent<NpcRulesPlayer>();
  ASSERT_NE(rules, nullptr);
  FPSPlayer& p = u.p();
  EXPECT_FALSE(rules->concealed());
  p.masked = true;
  EXPECT_TRUE(rules->concealed());
  // The mask is taken off first, so regenerateHealth has to conceal the player by itself.
  p.masked = false;
  p.regenerateHealth = true;
  EXPECT_TRUE(rules->concealed());
  // Both requests are raised together, so the one call has to clear the two of them.
  p.reset1vorrick = p.reset2vorrick = true;
  rules->clearResetRequests();
  EXPECT_FALSE(p.reset1vorrick || p.reset2vorrick);
  // Here the data flows the other way: a call on the rules writes the player's target.
  rules->setNoiseTarget(u.r.w->find("DropMarker"));
  EXPECT_EQ(p.target.get(), u.r.w->find("DropMarker"));
  EXPECT_EQ(rules->lose(), u.r.w->findPath("Hud/Lose"));
}

}  // namespace
}  // namespace ah

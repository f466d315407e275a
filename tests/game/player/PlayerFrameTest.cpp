/*
 * Drives the player frame by frame with scripted input and checks aiming, the two menus, the
 * crosshair, the life bar, the drop key and the look at doors. An event given to `next` waits for
 * the following frame, so the order is queue, frame, check. Where input would be roundabout, tests
 * write the player's or the scene's state directly and run a frame to let the player react. The
 * clock's scale is shared by the whole world, so the steps of the menu test build on the speed the
 * earlier ones left.
 */
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "game/world/AmmoPickup.h"
#include "game/world/DoorScript.h"
#include "kits/fps/AimingController.h"
#include "kits/fps/KitMenu.h"
#include "kits/fps/WeaponPivot.h"
#include "tests/game/player/PlayerRig.h"

namespace ah {
namespace {

using test::PlayerRig;
using test::playerRigScene;

// `gunFields` is pasted into the weapon's JSON as bare members, without braces or a trailing
// comma. The separating comma is added only when there are some, since a dangling one would not
// parse.
std::string gunRig(const std::string& level = "", const std::string& gunFields = "") {
  return playerRigScene(
      level, "",
      R"({"name": "Gun", "components": [{"type": "Weapon", "owned": true)" +
          (gunFields.empty() ? "" : ", " + gunFields) + "}]}",
      R"(["FpsCamera/Main Camera/Weapons/Pivot/WeaponHand/Gun"])");
}

// Holds the zoom button (mouse button 1) for `seconds`, then lets go.
void holdZoom(PlayerRig& r, double seconds) {
  r.next(InputEvent::mouseDown(1));
  r.w.frame();
  // The frame that took the press is part of the hold, so the release comes `seconds` after it and
  // not a frame late.
  r.w.runFor(seconds - r.w.frameTime());
  r.next(InputEvent::mouseUp(1));
  r.w.frame();
}

// `zoomDelay` splits a tap from a hold: a press shorter than it toggles the aim, a longer one ends
// the aim on release. In "both" (0.4 s) the first 0.2 s press leaves the aim on, the second turns
// it off, and the 1.0 s press aims only while held. A delay of 0 makes every press a hold; one of
// 999 makes each of these presses a toggle.
TEST(PlayerZoom, EachModeAimsAsItsButtonIsPressedAndHeld) {
  struct Step {
    double hold;  // seconds the button is held
    bool whileHeld, afterRelease;
  };
  struct Case {
    const char* mode;
    ZoomMode zoomMode;
    float delay;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"both", ZoomMode::Both, 0.4f, {{0.2, true, true}, {0.2, false, false}, {1.0, true, false}}},
      {"hold", ZoomMode::Hold, 0, {{0.05, true, false}, {1.0, true, false}}},
      {"toggle", ZoomMode::Toggle, 999, {{0.2, true, true}, {1.0, false, false}, {1.0, true, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    PlayerRig r(gunRig());
    // Set before the run, so that the player has taken over the mode's delay by the time it is
    // checked.
    r.obj("Player").getComponent<AimingController>()->zoomMode = c.zoomMode;
    r.w.runFor(1);
    FPSPlayer& p = r.player();
    EXPECT_EQ(p.zoomDelay, c.delay);
    int n = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(fmt::format("press {} held {} s", ++n, s.hold));
      r.next(InputEvent::mouseDown(1));
      r.w.frame();
      EXPECT_EQ(p.zoomed, s.whileHeld) << "at the press";
      r.w.runFor(s.hold - r.w.frameTime());
      EXPECT_EQ(p.zoomed, s.whileHeld) << "still held";
      r.next(InputEvent::mouseUp(1));
      r.w.frame();
      EXPECT_EQ(p.zoomed, s.afterRelease) << "at the release";
      // Half a second with the button up shows that the state does not change late, and keeps the
      // presses apart.
      r.w.runFor(0.5);
      EXPECT_EQ(p.zoomed, s.afterRelease) << "later";
    }
  }
}

TEST(PlayerZoom, ProneMovingAndAWeaponThatCannotZoomKeepItOff) {
  PlayerRig r(gunRig());
  r.w.runFor(1);
  FPSPlayer& p = r.player();
  // The walker would clear its own prone flag in its step; hold it still.
  r.walker().setEnabled(false);
  r.walker().proneMoving = true;
  r.next(InputEvent::mouseDown(1));
  for (int i = 0; i < 30; ++i) {
    r.w.frame();
    EXPECT_FALSE(p.zoomed);
  }
  // The refused press leaves the pair of flags as after an ended zoom, not as at the start of one.
  EXPECT_TRUE(p.zoomEndState);
  EXPECT_FALSE(p.zoomStartState);
  r.next(InputEvent::mouseUp(1));
  r.w.frame();

  PlayerRig noZoom(gunRig("", R"("canZoom": false)"));
  noZoom.w.runFor(1);
  holdZoom(noZoom, 0.2);
  EXPECT_FALSE(noZoom.player().zoomed);
}

TEST(PlayerMenus, PauseIsIgnoredUnderTheKitMenuAndEachRestoresTheClock) {
  // Without bullet time nothing eases the clock between the presses.
  PlayerRig r(playerRigScene("", R"("allowBulletTime": false)"));
  FPSPlayer& p = r.player();
  GameObject& pause = r.obj("MenuPause");
  KitMenu& kit = *r.obj("FpsCamera").getComponent<KitMenu>();
  r.w.frame();

  r.tap(Key::Escape);
  EXPECT_TRUE(p.paused);
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(pause.activeSelf());
  r.tap(Key::Escape);
  EXPECT_FALSE(p.paused);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(pause.activeSelf());

  // Slow motion, then the kit menu: it freezes and gives back the slow clock.
  Time::setTimeScale(0.5f);
  r.tap(Key::M);
  EXPECT_TRUE(p.menuDisplayed);
  EXPECT_TRUE(kit.enabled());
  EXPECT_EQ(Time::timeScale(), 0);
  // The menu remembers the speed it found, here 0.5, and the closing press below puts it back.
  EXPECT_EQ(p.menuTime, 0.5f);
  r.tap(Key::Escape);
  EXPECT_FALSE(pause.activeSelf()) << "the pause press is ignored while the kit menu is up";
  EXPECT_FALSE(p.paused);
  r.tap(Key::M);
  EXPECT_FALSE(p.menuDisplayed);
  EXPECT_FALSE(kit.enabled());
  EXPECT_EQ(Time::timeScale(), 0.5f);

  // Opened while paused, the menu keeps the clock stopped; closing it clears the pause and
  // brings back the speed it knew.
  Time::setTimeScale(1);
  r.tap(Key::Escape);
  ASSERT_TRUE(p.paused);
  // The clock already stands at 0, which must not replace the remembered speed. `menuTime` still
  // holds 0.5 from the step before, which is why closing gives 0.5 and not the 1 set above.
  r.tap(Key::M);
  EXPECT_EQ(Time::timeScale(), 0);
  r.tap(Key::M);
  EXPECT_FALSE(p.paused);
  EXPECT_EQ(Time::timeScale(), 0.5f);

  // Left through the pause menu's own button, the pause is over: the kit menu still gives the
  // clock back when it closes.
  r.tap(Key::Escape);
  ASSERT_TRUE(p.paused);
  Time::setTimeScale(1);  // what the menu's continue does
  pause.setActive(false);
  // In this frame the player finds the pause panel inactive and drops `paused`. The kit menu then
  // opens on a running clock, remembers 1 and returns it.
  r.w.frame();
  EXPECT_FALSE(p.paused);
  r.tap(Key::M);
  EXPECT_EQ(Time::timeScale(), 0);
  r.tap(Key::M);
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST(PlayerCrosshair, ARotatedScreenRebuildsTheRectangleInTheSameFrame) {
  PlayerRig r;
  FPSPlayer& p = r.player();
  // The rectangle is a square centred on its anchor, so its corner lies half a side to the left
  // and below: a side of 21.6 puts it at -10.8.
  auto expectSide = [](const UiRect& rect, float side) {
    EXPECT_NEAR(rect.width, side, 1e-4f);
    EXPECT_NEAR(rect.height, side, 1e-4f);
    EXPECT_NEAR(rect.x, -side / 2, 1e-4f);
    EXPECT_NEAR(rect.y, -side / 2, 1e-4f);
  };
  // The side is 3 % of the screen's width, not its height: 38.4 at 1280 and 21.6 once the width is
  // 720.
  expectSide(p.crossRect, 0.03f * 1280);
  Screen::setSize(720, 1280);
  r.w.frame();
  expectSide(p.crossRect, 0.03f * 720);
  expectSide(p.CrosshairGuiTexture->pixelInset, 0.03f * 720);
  expectSide(p.hitmarkerGuiTexture->pixelInset, 0.03f * 720);
  EXPECT_EQ(p.oldWidth, 720);
}

TEST(PlayerCrosshair, GlidesToTheRightAtMidHeightWhileTheCentreOneStays) {
  PlayerRig r(gunRig());
  FPSPlayer& p = r.player();
  r.w.runFor(1);
  EXPECT_FALSE(p.raycastCrosshair);
  const Vec3 main = p.CrosshairGuiObjInstance->transform().position();
  EXPECT_NEAR(main.x, 0.9f, 1e-3f);
  EXPECT_NEAR(main.y, 0.5f, 1e-3f);
  EXPECT_EQ(p.CrosshairGuiObjInstance2->transform().position(), Vec3(0.5f, 0.5f, 0));
  // `crosshairPos` is the target and is met exactly; the crosshair glides towards it, so after a
  // second its own position is compared with a tolerance.
  EXPECT_EQ(p.crosshairPos, Vec3(0.9f, 0.5f, 0));
}

// A weapon without an aiming crosshair gets alpha 0. Otherwise it is 0.25 with no dead zone and
// 0.5 with dead-zone looking. Dead-zone zooming gives 0.5 while zoomed, 0.25 when sway leads and 0
// at rest.
TEST(PlayerCrosshair, TintFollowsTheWeaponAndThePivot) {
  struct Case {
    const char* what;
    bool showAiming, dzZoom, dzLook, sway, zoomed;
    float alpha;
  };
  const Case cases[] = {
      {"no aiming crosshair", false, false, false, false, false, 0},
      {"plain", true, false, false, false, false, 0.25f},
      {"dead-zone looking", true, false, true, false, false, 0.5f},
      {"dead-zone zooming, zoomed", true, true, false, false, true, 0.5f},
      {"dead-zone zooming, sway leading", true, true, false, true, false, 0.25f},
      {"dead-zone zooming, at rest", true, true, false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRig r(gunRig("", fmt::format(R"("showAimingCrosshair": {}, "canZoom": false)", c.showAiming)));
    r.w.frame();
    FPSPlayer& p = r.player();
    WeaponPivot& pivot = *r.obj("FpsCamera/Main Camera/Weapons/Pivot").getComponent<WeaponPivot>();
    // Pivot and zoom flags are written directly after a first frame, so one more frame is enough
    // to turn them into the tint, first in `reticleColor` and in the texture as well.
    p.WeaponPivotComponent = &pivot;
    pivot.deadZoneZooming = c.dzZoom;
    pivot.deadZoneLooking = c.dzLook;
    pivot.swayLeading = c.sway;
    p.zoomed = c.zoomed;
    r.w.frame();
    EXPECT_EQ(p.reticleColor.a, c.alpha);
    EXPECT_EQ(p.CrosshairGuiTexture->color.a, c.alpha);
  }
}

TEST(PlayerCrosshair, HidesWhileZoomedAndComesBackAFifthOfASecondAfter) {
  PlayerRig r(gunRig());
  // In this mode the release itself ends the aim, however long the press was.
  r.obj("Player").getComponent<AimingController>()->zoomMode = ZoomMode::Hold;
  FPSPlayer& p = r.player();
  r.w.runFor(1);
  EXPECT_TRUE(p.CrosshairGuiTexture->enabled());
  r.next(InputEvent::mouseDown(1));
  r.w.frame();
  ASSERT_TRUE(p.zoomed);
  EXPECT_FALSE(p.CrosshairGuiTexture->enabled());
  r.w.runFor(0.5);
  r.next(InputEvent::mouseUp(1));
  r.w.frame();
  ASSERT_FALSE(p.zoomed);
  // At 0.15 s after the release frame the crosshair is still hidden, at 0.25 s it is back: the
  // wait of 0.2 s lies between.
  r.w.runFor(0.15);
  EXPECT_FALSE(p.CrosshairGuiTexture->enabled());
  r.w.runFor(0.1);
  EXPECT_TRUE(p.CrosshairGuiTexture->enabled());
}

// 150 health would fill 1.5 of the bar and is held at 1; the hit of 113 leaves 37, a fill of 0.37.
TEST(PlayerFrame, LifeBarShowsHealthOverOneHundred) {
  PlayerRig r;
  r.player().hitPoints = 150;
  r.w.frame();
  EXPECT_EQ(r.obj("Hud/LifeBar").getComponent<Image>()->fillAmount(), 1);
  r.player().ApplyDamage(113, nullptr, false);
  r.w.frame();
  EXPECT_FLOAT_EQ(r.obj("Hud/LifeBar").getComponent<Image>()->fillAmount(), 0.37f);
}

// A hand item with its body, as a key in the hand looks.
constexpr const char* kKeyInHand = R"({"name": "Key", "tag": "Key", "layer": 8, "components": [
    {"type": "BoxCollider", "enabled": false}, {"type": "RigidBody", "isKinematic": true},
    {"type": "AmmoPickup", "key": true}]})";

// The drop has two stages. The press at once wakes the body and collider, hides the drop button
// and clears the two flags, while the item stays a child of the hand. About 0.2 s later it leaves
// the hand and becomes "Usable" on layer 0.
TEST(PlayerDrop, TheDropPressGivesTheItemBackToPhysicsAndFreesItAFifthOfASecondLater) {
  PlayerRig r(playerRigScene(kKeyInHand));
  FPSPlayer& p = r.player();
  GameObject& key = r.obj("Key");
  // Being a child of `nullobj` is what counts as being in the hand.
  key.transform().setParent(p.nullobj.get(), false);
  r.obj("Hud/Drop").setActive(true);
  p.screwdriver = p.masked = true;
  r.tap(Key::G);
  EXPECT_TRUE(key.getComponent<AmmoPickup>()->fall);
  EXPECT_FALSE(key.getComponent<RigidBody>()->isKinematic());
  EXPECT_TRUE(key.getComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(r.obj("Hud/Drop").activeSelf());
  EXPECT_FALSE(p.screwdriver);
  EXPECT_FALSE(p.masked);
  EXPECT_TRUE(key.transform().isChildOf(*p.nullobj));
  r.w.runFor(0.25);
  EXPECT_EQ(key.transform().parent(), nullptr);
  EXPECT_EQ(key.tag(), "Usable");
  EXPECT_EQ(key.layer(), 0);
  // An empty hand: the press does nothing.
  r.tap(Key::G);
  EXPECT_FALSE(r.obj("Hud/Drop").activeSelf());
}

// The drop key has a second use: while `hidden` is set, it leaves the hiding place and does not
// drop the item, so `fall` stays false and the drop button comes back.
TEST(PlayerDrop, LeavingAHidingPlaceKeepsTheItemInTheHand) {
  PlayerRig r(playerRigScene(std::string(kKeyInHand) + R"(, {"name": "Locker"})"));
  FPSPlayer& p = r.player();
  GameObject& key = r.obj("Key");
  key.transform().setParent(p.nullobj.get(), false);
  // Hidden in a locker: crouched, the camera rig parked inside it.
  p.hidden = true;
  // The hidden state is built by hand, piece by piece, because leaving has to undo each of these
  // pieces.
  r.obj("Hud/Walk").setActive(false);
  r.obj("Hud/Leave").setActive(true);
  r.obj("Hud/Crouch").setActive(false);
  r.obj("Player/Crouched").setActive(true);
  r.obj("Player/Standing").setActive(false);
  r.obj("FpsCamera").transform().setParent(&r.obj("Locker").transform());
  r.tap(Key::G);
  EXPECT_FALSE(p.hidden);
  EXPECT_TRUE(key.transform().isChildOf(*p.nullobj));
  EXPECT_FALSE(key.getComponent<AmmoPickup>()->fall);
  EXPECT_TRUE(r.obj("Hud/Drop").activeSelf());
  EXPECT_TRUE(r.obj("Hud/Walk").activeSelf());
  EXPECT_FALSE(r.obj("Hud/Leave").activeSelf());
  EXPECT_TRUE(r.obj("Hud/Crouch").activeSelf());
  EXPECT_FALSE(r.obj("Player/Crouched").activeSelf());
  EXPECT_TRUE(r.obj("Player/Standing").activeSelf());
  EXPECT_EQ(r.obj("FpsCamera").transform().parent(), nullptr);
  size_t lines = 0;
  // The comparison adds 1 for each matching entry; exactly one means that leaving ran once for the
  // press.
  for (const LogEntry& e : Log::entries()) lines += e.message == "no hidden";
  EXPECT_EQ(lines, 1u);
}

// From the usable collider in view, the door is sought on the parent and the grandparent and no
// higher. Handle, Leaf, Door is found; Handle, B, A, Door is one level too many. A collider
// without the "Usable" tag, or one 5.6 m ahead, marks nothing.
TEST(PlayerLook, ADoorAboveTheHitColliderIsMarkedInZone) {
  struct Case {
    const char* what;
    const char* objects;
    bool touch;
  };
  // Each door's usable collider stands 2 m in front of the camera.
  const Case cases[] = {
      {"through the grandparent", R"({"name": "Door", "components": [{"type": "DoorScript"}], "children": [
         {"name": "Leaf", "children": [{"name": "Handle", "tag": "Usable", "position": [0, 1.6, 2],
           "components": [{"type": "BoxCollider"}]}]}]})", true},
      {"through the parent", R"({"name": "Door", "components": [{"type": "DoorScript"}], "children": [
         {"name": "Handle", "tag": "Usable", "position": [0, 1.6, 2], "components": [{"type": "BoxCollider"}]}]})",
       true},
      {"not usable", R"({"name": "Door", "components": [{"type": "DoorScript"}], "children": [
         {"name": "Handle", "position": [0, 1.6, 2], "components": [{"type": "BoxCollider"}]}]})", false},
      {"too far", R"({"name": "Door", "components": [{"type": "DoorScript"}], "children": [
         {"name": "Handle", "tag": "Usable", "position": [0, 1.6, 5.6], "components": [{"type": "BoxCollider"}]}]})",
       false},
      {"three levels up", R"({"name": "Door", "components": [{"type": "DoorScript"}], "children": [
         {"name": "A", "children": [{"name": "B", "children": [{"name": "Handle", "tag": "Usable",
           "position": [0, 1.6, 2], "components": [{"type": "BoxCollider"}]}]}]}]})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRig r(playerRigScene(c.objects));
    r.w.runFor(0.5);
    // The player's flag and the door's own have to agree, both when the door is found and when it
    // is not.
    EXPECT_EQ(r.player().touchdoor, c.touch);
    EXPECT_EQ(r.obj("Door").getComponent<DoorScript>()->inZone, c.touch);
  }
}

}  // namespace
}  // namespace ah

/*
 * Exercises the pieces placed in the kit's room: blasts, damage zones, pickups, the trap, the
 * fader, sounds, the mover and the menu. KitRoom loads the room and offers the player, weapons and
 * keys; a test then places the player, acts, and runs frames until the effect is due. Objects that
 * remove themselves are watched through a Ref, which turns empty when they go, and values needed
 * afterwards are copied first. Time scale is global, so tests that stop time also set it going
 * again.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Screen.h"
#include "engine/ui/OverlayImage.h"
#include "engine/ui/UiPointerEvent.h"
#include "engine/ui/UiSystem.h"
#include "kits/fps/DamageVolume.h"
#include "kits/fps/Explosion.h"
#include "kits/fps/FadingLevelLoader.h"
#include "kits/fps/KitMenu.h"
#include "kits/fps/Pickups.h"
#include "kits/fps/PlayerMover.h"
#include "kits/fps/PositionalSoundPlayer.h"
#include "kits/fps/TrainingTarget.h"
#include "tests/kits/common/KitTestSupport.h"
#include "tests/kits/fps/KitRoom.h"
#include "tests/support/UiLookup.h"

namespace ah {
namespace {

using test::KitRoom;

// The expected blast damage, linear from full at the centre to nothing at the radius. For example,
// 100 with a radius of 6 gives 50 at 3 m. The clamp keeps targets beyond the radius at 0 instead
// of a negative amount.
float falloff(float damage, float radius, Vec3 a, Vec3 b) {
  return damage * std::clamp(1.0f - glm::distance(a, b) / radius, 0.0f, 1.0f);
}

TEST(KitRoomPieces, ShotBarrelBlastsOnceAReceiverWithFalloff) {
  KitRoom room;
  GameObject& barrel = room.obj("Barrel1");
  auto& blast = *barrel.getComponent<Explosion>();
  const Vec3 at = barrel.transform().position();
  // One barrel alone (the other would go off with it), and a target beside it with three
  // parts in reach: hurt once.
  room.w->destroyImmediate(room.obj("Barrel2"));
  GameObject& target = room.obj("Target1");
  target.transform().setPosition(at + Vec3(-1.5f, -0.6f, 0.0f));
  // Passes the target's new place on to physics at once, so that queries do not find it at the old
  // one.
  Physics::syncTransforms();
  room.place({4.5f, 0, 7.0f}, 180.0f, 18.0f);  // 3 m away, aimed at the barrel
  room.draw(2);
  auto& dummy = *target.getComponent<TrainingTarget>();
  // 20 hit points: one pistol round sets it off.
  const float damage = blast.damage, radius = blast.radius;
  ASSERT_TRUE(room.weapon(2).Fire());
  EXPECT_TRUE(blast.detonated);  // the barrel itself goes at the end of the frame
  room.w.frame();
  EXPECT_EQ(dummy.hits, 1);
  EXPECT_TRUE(dummy.lastIsExplosion);
  EXPECT_FALSE(dummy.lastIsPlayer);  // a barrel's blast is nobody's
  EXPECT_EQ(dummy.lastAttackerPos, at);
  const Vec3 feet = room.feet();
  EXPECT_NEAR(room.vitals().hitPoints, 100.0f - falloff(damage, radius, feet, at), 0.5f);
  room.w.frame();
  EXPECT_EQ(room.w->findPath("Barrel1"), nullptr);
}

TEST(KitRoomPieces, ThrownGrenadeGoesOffAfterItsFuseAsThePlayers) {
  KitRoom room;
  room.place({0, 0, 5.5f}, 0.0f, -5.0f);
  room.draw(10);
  Weapon& grenade = room.weapon(10);
  const int carried = grenade.ammo;
  auto& dummy = *room.obj("Target2").getComponent<TrainingTarget>();
  ASSERT_TRUE(grenade.Fire());
  EXPECT_EQ(grenade.ammo, carried - 1);
  // The fuse is bracketed: nothing yet 2.5 s after the throw, gone off by 3.5 s. Unlike the
  // barrel's, this blast is credited to the player.
  room.w.runFor(2.5);
  EXPECT_EQ(dummy.hits, 0);
  room.w.runFor(1.0);
  EXPECT_EQ(dummy.hits, 1);
  EXPECT_TRUE(dummy.lastIsExplosion);
  EXPECT_TRUE(dummy.lastIsPlayer);
  EXPECT_GT(room.vitals().lastHitTime, 0.0);
}

TEST(KitRoomPieces, MineGoesOffUnderThePlayer) {
  KitRoom room;
  room.place({-4, 0, 3.5f});
  room.press(Key::W);
  room.w.runFor(1.0);
  room.release(Key::W);
  room.w.runFor(0.5);
  EXPECT_EQ(room.w->findPath("Mine"), nullptr);
  EXPECT_LT(room.vitals().hitPoints, 100.0f);
}

TEST(KitRoomPieces, DamageZoneHurtsWhileInsideAndAnInstantDeathVolumeKills) {
  KitRoom room;
  room.place({12, 0, 8});
  room.w.runFor(1.0);
  const float lost = 100.0f - room.vitals().hitPoints;
  // One second inside costs about 20 points; the margin allows for when the ticks fall.
  EXPECT_NEAR(lost, 20.0f, 1.5f);
  room.place({12, 0, 4});
  const float out = room.vitals().hitPoints;
  room.w.runFor(0.5);
  EXPECT_FLOAT_EQ(room.vitals().hitPoints, out);
  // The same volume as an instant-death one: the player dies and the room starts again.
  room.obj("Spikes").getComponent<DamageVolume>()->kind = DamageVolume::Kind::InstantDeath;
  Ref<GameObject> before(&room.player());
  room.place({12, 0, 8});
  room.w.frames(3);
  // The empty Ref shows that the old player object was destroyed. vitals() is then asked for again
  // and belongs to the new one, with full hit points.
  EXPECT_FALSE(before);
  EXPECT_FLOAT_EQ(room.vitals().hitPoints, 100.0f);
}

TEST(KitRoomPieces, LeanColliderPassesHitsOnWithoutTheAttacker) {
  KitRoom room;
  room.place({0, 0, -4});
  room.draw(1);
  // The button is held down and not released, so the block is still up when the blow lands.
  room.mouseDown(1);  // blocking with the knife
  room.w.runFor(0.5);
  GameObject& head = room.w->createObject("Lean");
  head.addComponent<BoxCollider>();
  auto& lean = head.addComponent<LeanCollider>();
  lean.follow = Ref<Transform>(&room.obj("FpsRig/FpsCamera").transform());
  lean.offset = {0.4f, 0, 0};
  room.w.frame();
  EXPECT_NEAR(glm::distance(head.transform().position(), room.obj("FpsRig/FpsCamera").transform().position()), 0.4f, 1e-3f);
  GameObject& attacker = room.w->createObject("attacker");
  attacker.transform().setPosition(room.feet() + Vec3(0, 0, 1.5f));
  // A melee blow from someone 1.5 m in front while the player blocks. The full 15 arriving shows
  // that the attacker was left out on the way.
  lean.ApplyDamage(15.0f, &attacker.transform(), true);
  EXPECT_FLOAT_EQ(room.vitals().lastDamage, 15.0f);  // no attacker reached the player: no block
}

TEST(KitRoomPieces, WorldRecenterStaysOffUnlessGivenAThreshold) {
  KitRoom room;
  const Vec3 target = room.obj("Target1").transform().position();
  room.place({10, 0, 10});
  room.w.frames(2);
  EXPECT_EQ(room.obj("Target1").transform().position(), target);
  // The player is 10 m out on both axes, past a threshold of 5. He goes back to the origin and the
  // rest of the world moves by the same 10 m, so distances between things are kept.
  room.player().getComponent<WorldRecenter>()->threshold = 5.0f;
  room.w.frames(2);
  EXPECT_NEAR(room.feet().x, 0.0f, 0.2f);
  EXPECT_NEAR(room.obj("Target1").transform().position().x, target.x - 10.0f, 0.2f);
}

TEST(KitRoomPieces, FaderRunsInUnscaledTime) {
  KitRoom room;
  Time::setTimeScale(0.0f);
  auto& in = FadingLevelLoader::spawn(room.w.world());
  in.Fade(Color{0, 0, 0, 1}, 1.0f, true);
  // The fader destroys itself when done, so later checks go through the Ref and not through the
  // reference above.
  Ref<GameObject> inObj(&in.gameObject());
  room.w.frame();
  EXPECT_GT(in.coverage(), 0.9f);
  EXPECT_FLOAT_EQ(in.getComponent<OverlayImage>()->pixelInset.width, 1280.0f);
  room.w.runFor(0.5);
  EXPECT_NEAR(in.coverage(), 0.5f, 0.05f);
  // Makes 1.1 s in all for a 1 s fade, while game time stands still throughout.
  room.w.runFor(0.6);
  room.w.frame();
  EXPECT_FALSE(inObj) << "a finished fade-in removes itself";
  auto& out = FadingLevelLoader::spawn(room.w.world());
  // The last argument picks the direction: true begins covered and clears, false begins clear and
  // covers. The covering one must stay, or the screen would show again before whatever comes next.
  out.Fade(Color{0, 0, 0, 1}, 0.5f, false);
  room.w.runFor(1.0);
  EXPECT_FLOAT_EQ(out.coverage(), 1.0f);
  EXPECT_FLOAT_EQ(out.getComponent<OverlayImage>()->color.a, 1.0f);  // stays covered
  Time::setTimeScale(1.0f);
}

TEST(KitRoomPieces, PositionalSoundOutlivesItsCallerAndEndsWithItsClip) {
  KitRoom room;
  std::string error;
  auto clip = AudioClip::loadAsset("sounds/dry_fire.wav", error);
  ASSERT_TRUE(clip) << error;
  GameObject& o = PositionalSoundPlayer::PlayClipAt(room.w.world(), clip, {1, 2, 3}, 0.75f, 1.0f, 1.0f, 10.0f, 50.0f);
  Ref<GameObject> ref(&o);
  auto* s = o.getComponent<AudioSource>();
  EXPECT_EQ(o.transform().position(), Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(s->volume(), 0.75f);
  EXPECT_FLOAT_EQ(s->spatialBlend, 1.0f);
  EXPECT_FLOAT_EQ(s->minDistance, 10.0f);
  EXPECT_FLOAT_EQ(s->maxDistance, 50.0f);
  EXPECT_TRUE(s->isPlaying());
  room.w.runFor(clip->length() * 0.5);
  EXPECT_TRUE(ref);
  // Half the clip has played, so this covers the other half and 0.2 s for the clean-up.
  room.w.runFor(clip->length() * 0.5 + 0.2);
  EXPECT_FALSE(ref);
}

TEST(KitRoomPieces, PlayerMoverPutsPlayerAndViewAtItsPlaces) {
  KitRoom room;
  auto& mover = *room.obj("FpsRig/FpsCamera").getComponent<PlayerMover>();
  // Places lie 2 m apart along x and are numbered from 1, so place 3 is index 2, at x = -6 + 4 =
  // -2. With seven of them, 0 and 8 are both out of range and refused.
  for (int i = 0; i < 7; ++i) {
    GameObject& p = room.w->createObject("Place" + std::to_string(i + 1));
    p.transform().setPositionAndRotation({-6.0f + 2.0f * i, 0, -2}, quatFromEuler({0, 90.0f, 0}));
    mover.positions.emplace_back(&p.transform());
  }
  // Gets the player walking first, so that there is a speed the move has to drop.
  room.press(Key::W);
  room.w.runFor(0.3);
  room.release(Key::W);
  room.w.frame();
  ASSERT_TRUE(mover.MoveToPosition(3));
  room.w.runFor(0.5);
  // The walk's speed was dropped at the move: the player stays at place 3, facing as it does.
  EXPECT_NEAR(glm::distance(room.feet(), Vec3(-2, 0, -2)), 0.0f, 0.05f);
  EXPECT_NEAR(room.look().yaw, 90.0f, 1e-3f);
  EXPECT_FALSE(mover.MoveToPosition(8));
  EXPECT_FALSE(mover.MoveToPosition(0));
}

TEST(KitRoomPieces, KitMenuSwitchesAndRestarts) {
  KitRoom room;
  auto& menu = *room.obj("FpsRig/FpsCamera").getComponent<KitMenu>();
  menu.setEnabled(true);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);  // the kit's own menu pauses
  menu.ToggleInvulnerable();
  EXPECT_TRUE(room.vitals().invulnerable);
  room.vitals().ApplyDamage(30.0f, nullptr, false);
  EXPECT_FLOAT_EQ(room.vitals().hitPoints, 100.0f);
  menu.ToggleHungerThirst();
  EXPECT_TRUE(room.vitals().usePlayerHunger && room.vitals().usePlayerThirst);
  menu.setEnabled(false);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  Ref<GameObject> before(&room.player());
  menu.Restart();
  // The restart takes effect in the following frames, not inside the call. The new player must
  // come without the invulnerability switched on above.
  room.w.frames(2);
  EXPECT_FALSE(before);
  EXPECT_FALSE(room.vitals().invulnerable);
}

TEST(KitRoomPieces, FoodAndDrinkPickups) {
  struct Case {
    const char* what;
    bool hunger;
    bool gone;
    int page;
  };
  const Case cases[] = {{"hunger off: taken, the page stored", false, true, 1},
                        {"hunger on: only its full sound", true, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh room for each case. The second expects page 0 right after the first stored 1, so the
    // stored page must not carry over.
    KitRoom room;
    room.vitals().usePlayerHunger = room.vitals().usePlayerThirst = c.hunger;
    room.obj("Food").getComponent<FoodPickup>()->PickUpItem();
    room.w.frame();
    EXPECT_EQ(room.w->findPath("Food") == nullptr, c.gone);
    EXPECT_EQ(prefs().getInt("Page"), c.page);
  }
  KitRoom room;
  room.vitals().hitPoints = 50.0f;
  room.vitals().thirstPoints = 60.0f;
  room.obj("Drink").getComponent<DrinkPickup>()->PickUpItem();
  // One drink takes 30 off the thirst, 60 to 30, and gives 5 hit points, 50 to 55.
  EXPECT_FLOAT_EQ(room.vitals().thirstPoints, 30.0f);
  EXPECT_FLOAT_EQ(room.vitals().hitPoints, 55.0f);
}

TEST(KitRoomPieces, ItemTrapSpringsOnActivateOnly) {
  KitRoom room;
  room.place({12, 0, 9.8f}, 0.0f, 45.0f);
  room.tap(Key::E);  // "PickUpItem" then "ActivateObject"
  auto& trap = *room.obj("Trap").getComponent<ItemTrap>();
  EXPECT_TRUE(trap.sprung);
  // One key press sends both messages, so a loss of exactly one trap.damage shows that just one of
  // them sprang it.
  EXPECT_FLOAT_EQ(room.vitals().hitPoints, 100.0f - trap.damage);
  trap.ActivateObject();
  EXPECT_FLOAT_EQ(room.vitals().hitPoints, 100.0f - trap.damage);  // once
  trap.PickUpItem();
  EXPECT_FLOAT_EQ(room.vitals().hitPoints, 100.0f - trap.damage);
}

TEST(KitRoomPieces, MainOpensTheRoomAndTheMenuKeyPausesIt) {
  // Keeps preferences in memory for the length of the test, so nothing is read from or written to
  // a stored file.
  ScopedPrefs prefs(PreferenceStore::inMemory());
  test::TestWorld w;
  ASSERT_TRUE(test::pressOnMain(w.world(), "Canvas/DemoHub/Scene6")) << w.lastError();
  EXPECT_EQ(w->activeScene().name, "demo_kit_room");
  EXPECT_TRUE(w->system<InputSystem>().cursorLocked());
  test::tapKey(w.world(), Key::M);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
  // Time stops as soon as the key is handled, but the cursor is checked after one more frame.
  w.frame();
  EXPECT_FALSE(w->system<InputSystem>().cursorLocked());
  test::tapKey(w.world(), Key::M);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace ah

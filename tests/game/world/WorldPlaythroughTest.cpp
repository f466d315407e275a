#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text3D.h"
#include "game/flow/Captions.h"
#include "game/opponents/CharacterDamage.h"
#include "game/player/FPSPlayer.h"
#include "game/world/AmmoPickup.h"
#include "game/world/DoorScript.h"
#include "kits/fps/MouseLook.h"
#include "kits/fps/PlayerMover.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponInventory.h"
#include "kits/horror/Keypad.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

// The world test scene played as a player would: the player mover's station places and the
// look set towards a point stand in for walking there; everything else is keys, clicks and
// touches through the input system, with the scene's real physics.
struct Playthrough {
  ScopedPrefs prefs{PreferenceStore::inMemory()};
  test::TestWorld w;
  std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();

  Playthrough() {
    // Ghost mode: the monster cannot see the player, but still hears dropped items.
    ah::prefs().setInt("mode", 4);
    Screen::setSize(1280, 720);
    EXPECT_TRUE(w->loadSceneNow("demo_world")) << w.lastError();
    auto& input = w->system<InputSystem>();
    input.setScreenSize({1280, 720});
    input.setScript(script);
    w.frames(3);
    for (const LogEntry& e : Log::entries()) {
      EXPECT_EQ(e.level, LogLevel::Info) << "the scene sets up cleanly: " << e.message;
    }
  }
  GameObject& obj(std::string_view name) {
    GameObject* o = w->find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  FPSPlayer& player() { return *obj("Player").getComponent<FPSPlayer>(); }
  void goTo(int place) {
    ASSERT_TRUE(obj("FpsCamera").getComponent<PlayerMover>()->MoveToPosition(place));
    w.frames(3);
  }
  // Turns the view on `target`.
  void lookAt(Vec3 target) {
    const Vec3 eye = Camera::main()->transform().position();
    const Vec3 d = glm::normalize(target - eye);
    obj("FpsCamera").getComponent<MouseLook>()->setLook(glm::degrees(std::atan2(d.x, d.z)),
                                                         -glm::degrees(std::asin(d.y)));
    w.frames(3);
  }
  void lookAt(std::string_view name) { lookAt(obj(name).transform().position()); }
  void at(int framesAhead, const InputEvent& e) { script->add(Time::frameCount() + framesAhead, e); }
  void tap(Key k) {
    at(1, InputEvent::keyDown(k));
    at(3, InputEvent::keyUp(k));
    w.frames(6);
  }
  void click() {
    at(1, InputEvent::mouseDown(0));
    at(2, InputEvent::mouseUp(0));
    w.frames(4);
  }
  void touch(std::string_view name) {
    const Vec3 p = Camera::main()->worldToScreenPoint(obj(name).transform().position());
    at(1, InputEvent::touch(InputEvent::Type::TouchBegan, 7, {p.x, p.y}));
    at(2, InputEvent::touch(InputEvent::Type::TouchEnded, 7, {p.x, p.y}));
    w.frames(4);
  }
  size_t heard(std::string_view clip) {
    auto* rec = w->system<AudioSystem>().recording();
    return rec->count(clip, AudioEvent::Play) + rec->count(clip, AudioEvent::OneShot);
  }
};

TEST(WorldPlaythrough, KeyDoorDropLockerScrewsKeypadAndTheSoldiersGun) {
  Playthrough p;
  FPSPlayer& player = p.player();
  Transform& hand = *player.nullobj;
  // Ghost mode, as the start panel sets it: the monster does not see the player.
  player.regenerateHealth = true;

  // The toilet key from its table.
  p.goTo(8);
  p.lookAt("ToiletKey");
  p.tap(Key::E);
  GameObject& key = p.obj("ToiletKey");
  ASSERT_EQ(key.transform().parent(), &hand) << "the key is in the hand";

  // Its door: the first use rattles and unlocks, the second opens.
  auto* toilets = p.obj("Door_Toilets").getComponent<DoorScript>();
  p.goTo(9);
  p.lookAt(Vec3(-3.0f, 1.3f, 6.0f));
  EXPECT_TRUE(player.touchdoor);
  EXPECT_EQ(toilets->aimLabel(), "need toilet key");
  p.tap(Key::E);
  EXPECT_EQ(p.heard("door_rattle"), 1u);
  EXPECT_TRUE(toilets->keySystem.isUnlock);
  EXPECT_TRUE(Log::contains("unlock"));
  EXPECT_EQ(p.heard("unlock_click"), 1u);
  EXPECT_FALSE(toilets->Opened);
  p.tap(Key::E);
  EXPECT_TRUE(toilets->Opened);
  p.w.runFor(1.5);
  EXPECT_GT(p.obj("Door_Toilets").transform().find("Hinge")->localEulerAngles().y, 90.0f);

  // Dropped, the key falls to the floor and the noise marker goes where it lies.
  GameObject& monster = p.obj("Monster");
  const Vec3 monsterBefore = monster.transform().position();
  p.tap(Key::G);
  auto* keyPickup = key.getComponent<AmmoPickup>();
  for (int i = 0; i < 3 * 60 && !keyPickup->grounded; ++i) p.w.frame();
  ASSERT_TRUE(keyPickup->grounded);
  EXPECT_EQ(key.transform().parent(), nullptr);
  EXPECT_LT(key.transform().position().y, 0.1f);
  EXPECT_EQ(player.target.get(), player.posdropobj.get());
  const Vec3 spot = player.posdropobj->transform().position();
  EXPECT_LT(glm::distance(spot, key.transform().position()), 0.15f);
  EXPECT_EQ(p.heard("key_drop"), 1u);

  // The monster behind the doors comes through the open toilet door to where the key fell,
  // while the player steps away (a concealed player close by would make it give up).
  EXPECT_GT(glm::distance(monsterBefore, spot), 3.0f);
  p.goTo(12);
  for (int i = 0; i < 20 * 60 && !Log::contains("return"); ++i) p.w.frame();
  EXPECT_TRUE(Log::contains("return")) << "the monster reached the noise";
  const Vec3 flat(1, 0, 1);
  EXPECT_LT(glm::distance(monster.transform().position() * flat, spot * flat), 1.5f);
  EXPECT_TRUE(player.touchkey);

  // The key again, dropped by the locker with the player seen (ghost mode off): the monster
  // comes, the player hides in the locker as it arrives, it gives up there, the player leaves.
  p.w.runFor(3.5);  // the monster has stood its while at the first noise
  p.goTo(15);
  p.lookAt(key.transform().position());
  p.tap(Key::E);
  ASSERT_EQ(key.transform().parent(), &hand);
  p.goTo(13);
  player.regenerateHealth = false;
  p.tap(Key::G);
  for (int i = 0; i < 3 * 60 && !keyPickup->grounded; ++i) p.w.frame();
  ASSERT_EQ(player.target.get(), player.posdropobj.get());
  p.lookAt(Vec3(-6.5f, 1.2f, 5.12f));
  p.tap(Key::E);
  EXPECT_TRUE(player.hidden);
  EXPECT_TRUE(p.obj("Locker1_DoorShut").activeSelf());
  EXPECT_EQ(p.heard("locker_shut"), 1u);
  auto gaveUp = [] { return Log::contains("returnhidden") || Log::contains("returnhidden2"); };
  for (int i = 0; i < 10 * 60 && !gaveUp(); ++i) p.w.frame();
  EXPECT_TRUE(gaveUp()) << "the monster gave up at the locker";
  EXPECT_LT(glm::distance(monster.transform().position() * flat, Vec3(-6.5f, 0, 5.5f)), 3.2f);
  p.w.runFor(1.0);
  p.tap(Key::G);
  EXPECT_FALSE(player.hidden);
  EXPECT_TRUE(p.obj("Locker1_DoorOpen").activeSelf());
  EXPECT_FALSE(Log::contains("touchPLAYER")) << "never caught";
  player.regenerateHealth = true;

  // The screwdriver, then the four screws: the cover falls.
  p.goTo(10);
  p.lookAt("Screwdriver");
  p.tap(Key::E);
  ASSERT_TRUE(player.screwdriver);
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    p.lookAt("Screw_" + std::to_string(i));
    p.tap(Key::E);
    EXPECT_EQ(player.screw1tap1, i);
  }
  p.w.runFor(1.5);
  EXPECT_LT(p.obj("VentCover").transform().position().y, 0.35f) << "the cover fell";

  // The storeroom's keypad: up close, the code touched in, and the door opens.
  auto* storeroom = p.obj("Door_Storeroom").getComponent<DoorScript>();
  p.goTo(11);
  p.lookAt("Keypad");
  p.tap(Key::E);
  ASSERT_TRUE(p.obj("Keypad").getComponent<Keypad>()->inUse);
  // A wrong code first: refused, and said so in a caption as the right one is.
  auto captioned = [&](std::string_view line) {
    for (const std::string& shown : p.w->system<Captions>().shown()) {
      if (shown.find(line) != std::string::npos) return true;
    }
    return false;
  };
  p.touch("Key1");
  EXPECT_TRUE(captioned("[a keypad beeps]"));
  p.touch("KeyC");
  EXPECT_TRUE(captioned("[the keypad refuses the code]"));
  EXPECT_FALSE(storeroom->Opened);
  for (const char* k : {"Key2", "Key5", "Key8", "Key0"}) p.touch(k);
  EXPECT_EQ(p.obj("Display").getComponent<Text3D>()->text, "2580");
  EXPECT_FALSE(storeroom->Opened);
  p.touch("KeyC");
  EXPECT_TRUE(storeroom->Opened);
  EXPECT_EQ(p.heard("code_right"), 1u);
  EXPECT_TRUE(captioned("[the keypad accepts the code]"));

  // The soldier: one shot to the head, and the rag doll drops its pistol.
  auto* soldier = p.obj("Soldier").getComponent<CharacterDamage>();
  p.goTo(12);
  p.lookAt("Head");
  p.click();
  EXPECT_LE(soldier->hitPoints, 0.0f);
  p.w.runFor(1.5);
  ASSERT_TRUE(soldier->gunInst);
  for (auto& b : soldier->bodies) EXPECT_FALSE(b->isKinematic());
  Ref<GameObject> gun = soldier->gunInst;
  auto* inventory = p.obj("Weapons").getComponent<WeaponInventory>();
  const int ammoBefore = inventory->weapon(0)->ammo;
  p.goTo(14);
  p.lookAt(gun->transform().position());
  p.tap(Key::E);
  p.w.frame();
  EXPECT_FALSE(gun) << "picked up";
  EXPECT_GT(inventory->weapon(0)->ammo, ammoBefore);
}

}  // namespace
}  // namespace ah

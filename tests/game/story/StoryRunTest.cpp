#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/opponents/GameNpcController.h"
#include "game/player/FPSPlayer.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponInventory.h"
#include "game/story/ProgressBarScript.h"
#include "game/story/bigbrother.h"
#include "game/story/kidscape.h"
#include "tests/game/world/SchoolHands.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

// One-shots whose clip's name holds `clip`; with `placed`, sounds played where they happen too.
int played(TestWorld& w, const std::string& clip, bool placed = false) {
  int n = 0;
  for (const AudioJournalEntry& e : w->system<AudioSystem>().journal()) {
    const bool kind = e.event == AudioEvent::OneShot || (placed && e.event == AudioEvent::Play);
    n += kind && e.clip.find(clip) != std::string::npos;
  }
  return n;
}

// The story room played through the keyboard and mouse: Bob, the monster passing him, the kid,
// the apparition shot until the bar is full, and the ball carried onto the dirt.
TEST(StoryRun, BobWarnsTheKidEscapesTheApparitionGoesAndTheBallEndsTheGameOnTheDirt) {
  ScopedPrefs store{PreferenceStore::inMemory()};
  prefs().setInt("textinit", 1);  // a later level of the run: no start panels
  // A returning player's progress: the first levels open, and the submachine gun bought with an upgrade.
  prefs().setInt("LevelUnlock", 5);
  prefs().setInt("Weapon", 4);
  prefs().setInt("MP5Damage", 36);
  TestWorld w;
  w->system<UiSystem>().setScreenSize(1280, 720);
  w->system<InputSystem>().setScreenSize({1280, 720});
  ASSERT_TRUE(w->loadSceneNow("demo_story")) << w.lastError();
  w.frames(2);
  SchoolHands hands(w);
  GameObject* bob = w->find("Bob");
  ASSERT_NE(bob, nullptr);
  const Vec3 bobAt = bob->transform().position();

  // Walking up to Bob: he greets, in words and in his voice.
  ASSERT_TRUE(hands.walkTo(bobAt + Vec3(0, 0, 2.2f))) << "stopped at " << hands.feet().x << ", " << hands.feet().z;
  Text* line = w->findPath("HitBarCanvas/BobText")->getComponent<Text>();
  bool greeted = false;
  for (int i = 0; i < 300 && !greeted; ++i) {
    w.frame();
    greeted = line->text == "Hi, my name is Bob";
  }
  EXPECT_TRUE(greeted);
  EXPECT_EQ(played(w, "bob_hi_en"), 1);

  // The monster's round passes him: he turns red and his heart light grows, then both go.
  GameObject* monster = w->find("Teacher");
  Light* heart = w->findPath("Bob/HeartLight")->getComponent<Light>();
  Material* skin = w->findPath("Bob/BobBody")->getComponent<MeshRenderer>()->material();
  auto near = [&] { return glm::length((monster->transform().position() - bobAt) * Vec3(1, 0, 1)) < 2.0f; };
  bool warned = false;
  for (int i = 0; i < 1500 && !warned; ++i) {
    w.frame();
    warned = near() && heart->gameObject().activeInHierarchy() && skin->color().g < 0.5f;
  }
  ASSERT_TRUE(warned) << "the monster came by and Bob warned";
  const float peak = heart->intensity;
  bool quiet = false;
  for (int i = 0; i < 1500 && !quiet; ++i) {
    w.frame();
    quiet = !near() && !heart->gameObject().activeInHierarchy();
  }
  EXPECT_TRUE(quiet) << "the light fades once the monster has gone, from " << peak;
  EXPECT_GT(skin->color().g, 0.9f) << "his colour back";

  // The kid wakes at one of his spots; near him his hint shows, a use has him follow, and he is
  // safe once he reaches the way out.
  GameObject* kid = nullptr;
  for (const char* spot : {"Areas/Hall/Kid_A", "Areas/Hall/Kid_B", "Areas/Hall/Kid_C", "Areas/Hall/Kid_D"}) {
    if (GameObject* k = w->findPath(spot); k && k->activeSelf()) kid = k;
  }
  ASSERT_NE(kid, nullptr) << "one kid is awake";
  const Vec3 kidAt = kid->transform().position();
  GameObject* hint = w->findPath("KidHint/Picture");
  EXPECT_FALSE(hint->activeSelf());
  const Vec3 side = kidAt.x > 0 ? Vec3(-1.3f, 0, 0) : Vec3(1.3f, 0, 0);
  ASSERT_TRUE(hands.walkTo(kidAt + side)) << "stopped at " << hands.feet().x << ", " << hands.feet().z;
  EXPECT_TRUE(hint->activeSelf()) << "the follow-me picture near him";
  ASSERT_TRUE(hands.lookAt(kidAt + Vec3(0, 0.7f, 0)));
  hands.press(Key::E);
  w.runFor(0.5);
  auto* npc = kid->getComponent<GameNpcController>();
  EXPECT_TRUE(npc->followPlayer) << "he follows";
  const Vec3 exit = w->find("KidExit")->transform().position();
  ASSERT_TRUE(hands.walkTo(exit + Vec3(0.8f, 0, 0.8f), 0.4f));  // into the corner: he stops in the zone behind
  w.runFor(3.0);
  EXPECT_EQ(prefs().getInt("Kid"), 1) << "he got out";
  EXPECT_EQ(kid->transform().position(), kidscape::kOutside);

  // The apparition: each hit of the submachine gun (damage 50 at level 5) fills a twentieth of
  // the bar, and the full bar takes it for good. It vanishes and comes back by itself meanwhile,
  // and once shot it comes for the player, so the player fires from across the hall.
  auto* bar = w->findPath("HitBarCanvas")->getComponentInChildren<ProgressBarScript>();
  ASSERT_NE(bar, nullptr);
  Image* fill = bar->slider.get();
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->fillAmount(), 0.0f) << "no kid was hurt";
  hands.press(Key::Digit4);
  w.runFor(1.0);
  WeaponInventory* weapons = WeaponInventory::ofPlayer();
  ASSERT_NE(weapons, nullptr);
  Weapon* gun = weapons->currentWeaponBehavior();
  ASSERT_NE(gun, nullptr);
  ASSERT_EQ(gun->gameObject().name(), "MP5");
  EXPECT_EQ(gun->damage, 50);
  const int shotsBefore = played(w, "smg_shot"), fleshBefore = played(w, "flesh_hit", true);
  InputSystem& in = w->system<InputSystem>();
  const double until = w->time().time + 120;
  int hidings = 0;
  float firstHit = -1;
  while (w->find("Apparition") && w->time().time < until) {
    if (!w->find("Apparition")->activeSelf()) {
      ++hidings;
      while (w->find("Apparition") && !w->find("Apparition")->activeSelf() && w->time().time < until) w.frame();
      continue;
    }
    const Vec3 at = w->find("Apparition")->transform().position();
    // The nearest corner at least seven metres from it: never past it, inside its reach.
    Vec3 stand = hands.feet();
    float best = 1e9f;
    for (Vec3 c : {Vec3(7, 0, 5), Vec3(-7, 0, 5), Vec3(7, 0, -2), Vec3(-7, 0, -2)}) {
      const float d = glm::length((c - hands.feet()) * Vec3(1, 0, 1));
      if (glm::length((c - at) * Vec3(1, 0, 1)) >= 7.0f && d < best) {
        best = d;
        stand = c;
      }
    }
    ASSERT_TRUE(hands.walkTo(stand, 0.4f, 15));
    in.push(InputEvent::mouseDown(1));  // aimed, the spray tightens
    in.push(InputEvent::mouseDown(0));
    for (int i = 0; i < 240; ++i) {
      GameObject* torso = w->findPath("Apparition/Model/Torso");
      if (!torso || !torso->activeInHierarchy()) break;
      const float before = fill->fillAmount();
      hands.lookAt(torso->transform().position());
      w.frame();
      if (firstHit < 0 && fill->fillAmount() > before) firstHit = fill->fillAmount() - before;
    }
    in.push(InputEvent::mouseUp(0));
    in.push(InputEvent::mouseUp(1));
    w.frames(2);
    if (gun->bulletsInMagazine == 0) w.runFor(gun->reloadTime + 0.3);
  }
  EXPECT_EQ(w->find("Apparition"), nullptr) << "gone for good, after hiding " << hidings << " times";
  EXPECT_NEAR(firstHit, 0.05f, 1e-4f);
  EXPECT_GE(fill->fillAmount(), 1.0f);
  EXPECT_EQ(prefs().getInt("Slender"), 1);
  EXPECT_GE(played(w, "smg_shot") - shotsBefore, 20);
  EXPECT_GE(played(w, "flesh_hit", true) - fleshBefore, 20) << "its body answers as flesh";
  EXPECT_FALSE(w->findPath("PlayerInterface/Panels/Lose")->activeSelf()) << "not caught, and no kid died";
  EXPECT_EQ(Log::count("touchPLAYER"), 0u);

  // The ball, taken from beside the dirt and carried onto it, ends the game.
  GameObject* ball = w->find("SoccerBall");
  GameObject* finished = w->findPath("PlayerInterface/Panels/Final");
  ASSERT_TRUE(hands.walkTo(ball->transform().position() + Vec3(-1.0f, 0, 0)));
  ASSERT_TRUE(hands.lookAt(ball->transform().position()));
  hands.press(Key::E);
  w.runFor(0.5);
  ASSERT_EQ(ball->transform().parent(), &w->find("HandAnchor")->transform()) << "the ball is in the hand";
  EXPECT_FALSE(finished->activeSelf()) << "not on the wooden floor";
  hands.walkTo({11, 0, 0}, 0.3f, 8);  // the ending stops the game on the dirt's edge
  w.frames(5);
  EXPECT_TRUE(finished->activeSelf()) << "the ending screen";
  EXPECT_TRUE(w->find("Player")->getComponent<FPSPlayer>()->outschool);
}

}  // namespace
}  // namespace ah::test

/*
 * Builds small scenes from JSON text, steps them frame by frame and checks the hit bar, the
 * monster's skin and a cinematic. The bar tests feed hand-made impacts to GameWeaponEffects, which
 * raise the bar by an amount that depends on the target's tag; the outcome is read back from the
 * Image fill, the preferences and the scene objects. BarLevel stores LevelUnlock before it runs a
 * frame, since the worth of a hit on the apparition depends on it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Animation.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/opponents/CharacterDamage.h"
#include "game/story/Cinematics.h"
#include "game/story/GameWeaponEffects.h"
#include "game/story/ProgressBarScript.h"
#include "game/story/textures.h"
#include "kits/fps/InputController.h"
#include "kits/fps/NpcController.h"
#include "kits/fps/PlayerMover.h"
#include "tests/game/player/PlayerRig.h"

namespace ah::test {
namespace {

// The table holds the edges of the level bands: 1 to 10 give 0.05, 11 to 20 give 0.005 and 21
// upwards 0.0005, so a full bar takes 20, 200 or 2000 hits. Level 0 and below yield no value
// rather than a share of zero.
TEST(ProgressBarScript, AnApparitionHitIsWorthTheWeaponsDamageByProgress) {
  const struct {
    int levelUnlock;
    std::optional<float> share;  // of a damage-50 hit
  } cases[] = {{0, std::nullopt}, {-3, std::nullopt}, {1, 0.05f}, {5, 0.05f}, {10, 0.05f},
               {11, 0.005f}, {20, 0.005f}, {21, 0.0005f}, {40, 0.0005f}};
  for (const auto& c : cases) {
    const auto got = ProgressBarScript::slenderShare(50, c.levelUnlock);
    // Presence is asserted first, because the comparison below dereferences c.share whenever got
    // holds a value.
    ASSERT_EQ(got.has_value(), c.share.has_value()) << c.levelUnlock;
    if (got) {
      EXPECT_FLOAT_EQ(*got, *c.share) << c.levelUnlock;
    }
  }
}

// The player's rig with a gun of damage 50, the bar on the HUD, the apparition and the kid.
struct BarLevel {
  PlayerRig rig;
  ProgressBarScript* bar = nullptr;
  GameWeaponEffects* effects = nullptr;
  explicit BarLevel(int levelUnlock = 5)
      : rig(playerRigScene(
                R"({"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "Filled"},
                    {"type": "ProgressBarScript", "slender": "Slender", "lose": "Defeat"}]},
                  {"name": "Slender", "tag": "Slender", "position": [0, 0, 30]},
                  {"name": "Defeat", "active": false},
                  {"name": "Kid", "tag": "kid1", "components": [{"type": "Animation", "clips": ["greet1"], "playAutomatically": false},
                    {"type": "NpcController", "kid": true}, {"type": "CharacterDamage", "hitPoints": 50}]},
                  {"name": "Effects", "components": [{"type": "GameWeaponEffects"}]})",
                "",
                R"({"name": "Gun", "components": [{"type": "Weapon", "owned": true, "damage": 50}]})",
                R"(["FpsCamera/Main Camera/Weapons/Pivot/WeaponHand/Gun"])"),
            false) {
    prefs().setInt("LevelUnlock", levelUnlock);
    rig.w.frame();
    bar = rig.w->find("Bar")->getComponent<ProgressBarScript>();
    effects = rig.w->find("Effects")->getComponent<GameWeaponEffects>();
  }
  float fill() { return rig.w->find("Bar")->getComponent<Image>()->fillAmount(); }
  // One impact of the player's weapon on a surface tagged `tag`.
  void shoot(const char* tag) {
    // Each shot makes a new target and fills in the hit by hand, so no ray is cast here. The
    // scene's own Slender and Kid are not what is struck; what happens to them comes through the
    // bar.
    GameObject& target = rig.w.make(std::string("target ") + tag);
    target.setTag(tag);
    RaycastHit hit;
    hit.collider = &target.addComponent<BoxCollider>();
    hit.transform = &target.transform();
    hit.point = Vec3(0, 1, 5);
    hit.normal = Vec3(0, 0, -1);
    effects->Impact(hit, nullptr, false);
  }
};

TEST(ProgressBarScript, TwentyHitsOnTheApparitionFillTheBarAndItIsGone) {
  BarLevel l(5);
  ASSERT_EQ(ProgressBarScript::Instance.get(), l.bar);
  for (int i = 0; i < 19; ++i) l.shoot("Slender");
  // Nineteen float additions of 0.05 need not give exactly 0.95, hence the tolerance.
  EXPECT_NEAR(l.fill(), 0.95f, 1e-4f);
  EXPECT_NE(l.rig.w->find("Slender"), nullptr);
  l.shoot("Slender");
  l.rig.w.frame();
  EXPECT_EQ(prefs().getInt("Slender"), 1);
  EXPECT_EQ(l.rig.w->find("Slender"), nullptr);
}

TEST(ProgressBarScript, BeforeTheFirstLevelTheApparitionCannotBeHurt) {
  BarLevel l(0);
  // At level 5 twenty hits would fill the bar; the exact zero shows that not even a tiny share was
  // added.
  for (int i = 0; i < 30; ++i) l.shoot("Slender");
  EXPECT_EQ(l.fill(), 0.0f);
}

// A kid hit is worth 0.1, twice an apparition hit at this level, so nine give 0.9 and the tenth
// fills the bar. The defeat object comes on between 1.4 and 1.55 seconds later.
TEST(ProgressBarScript, TheTenthKidHitKillsTheKidAndTheDefeatFollows) {
  BarLevel l;
  for (int i = 0; i < 9; ++i) l.shoot("kid");
  EXPECT_NEAR(l.fill(), 0.9f, 1e-4f);
  l.shoot("kid");
  auto* body = l.rig.w->find("Kid")->getComponent<CharacterDamage>();
  EXPECT_EQ(body->hitPoints, 0.0f);
  EXPECT_TRUE(body->die);
  l.rig.w.runFor(1.4);
  EXPECT_FALSE(l.rig.w->find("Defeat")->activeSelf());
  l.rig.w.runFor(0.15);
  EXPECT_TRUE(l.rig.w->find("Defeat")->activeSelf());
}

TEST(ProgressBarScript, OneBarForBothTargets) {
  {
    BarLevel l;
    // 0.95 is where nineteen apparition hits would leave the bar. One kid hit takes it past full,
    // and the kid dies though he was hit just once: the target of the filling hit decides the
    // outcome.
    l.bar->UpdateDisplay(0.95f);
    l.shoot("kid");
    EXPECT_TRUE(l.rig.w->find("Kid")->getComponent<CharacterDamage>()->die) << "apparition hits left it near full";
  }
  {
    BarLevel l;
    for (int i = 0; i < 9; ++i) l.shoot("kid");
    // Nine kid hits and a further 0.05 give 0.95, so a single apparition hit completes the bar and
    // the kid survives.
    l.bar->AddValuekid(0.05f);
    l.shoot("Slender");
    EXPECT_EQ(prefs().getInt("Slender"), 1) << "kid hits left it near full";
    EXPECT_FALSE(l.rig.w->find("Kid")->getComponent<CharacterDamage>()->die);
  }
  BarLevel l;
  l.bar->UpdateDisplay(0.5f);
  l.bar->ResetBar();
  EXPECT_EQ(l.fill(), 0.0f);
  // The block above ended with this preference at 1, so the zero also needs that value not to
  // carry over into this level.
  EXPECT_EQ(prefs().getInt("Slender"), 0);
}

TEST(ProgressBarScript, TheApparitionComesAndGoesForTheSameDraw) {
  BarLevel l;
  GameObject* slender = l.rig.w->find("Slender");
  double hiddenAt = -1, backAt = -1;
  // The longest expected cycle is 19 seconds shown plus 19 hidden, 38 in all, so 45 leaves room.
  // Without a return backAt stays at -1 and the last expectation fails.
  while (Time::time() < 45 && backAt < 0) {
    l.rig.w.frame();
    if (hiddenAt < 0 && !slender->activeSelf()) {
      hiddenAt = Time::time();
      EXPECT_EQ(slender->transform().position(), Vec3(0, 0, 0)) << "moved to the origin";
    }
    if (hiddenAt >= 0 && slender->activeSelf()) backAt = Time::time();
  }
  // The draw lies between 10 and 19 seconds, with a small margin. The shown time counts from clock
  // zero, so hiddenAt is also its length: hidden at 12, the apparition is due back near 24.
  ASSERT_GE(hiddenAt, 10.0 - 0.1);
  ASSERT_LE(hiddenAt, 19.0 + 0.2);
  EXPECT_NEAR(backAt - hiddenAt, hiddenAt, 0.25) << "hidden as long as it was shown";
}

// The monster's skin follows the player's choice; 0 or above 10 keeps what it wears.
TEST(textures, TheMonsterWearsTheChosenSkin) {
  PlayerRig rig(playerRigScene(R"({"name": "Monster", "components": [{"type": "MeshRenderer", "mesh": "primitive:capsule", "materials": ["steel"]},
      {"type": "textures", "texture1": "textures/wood.png", "texture3": "textures/brick.png", "texture10": "textures/dirt.png"}]})",
                               R"("skin": 3)"));
  // The same Material is read throughout, so the skin has to change by setting this material's
  // texture; a swapped-in material would not show here.
  Material* m = rig.w->find("Monster")->getComponent<MeshRenderer>()->material();
  auto* t = rig.w->find("Monster")->getComponent<textures>();
  const auto shown = [&] { return m->mainTexture() ? m->mainTexture()->name() : std::string(); };
  EXPECT_EQ(shown(), t->texture3->name());
  EXPECT_EQ(t->selected, 3);
  rig.player().skin = 0;
  rig.w.frame();
  EXPECT_EQ(shown(), t->texture3->name()) << "0 keeps the texture";
  EXPECT_EQ(t->selected, 0);
  rig.player().skin = 11;
  rig.w.frame();
  EXPECT_EQ(shown(), t->texture3->name());
  rig.player().skin = 10;
  rig.w.frame();
  EXPECT_EQ(shown(), t->texture10->name());
  rig.player().skin = 1;
  rig.w.frame();
  EXPECT_EQ(shown(), t->texture1->name());
}

TEST(Cinematics, TenSecondsWithoutControlsThenTheCreatureFollowsAsFactionFour) {
  PlayerRig rig(playerRigScene(R"({"name": "Canvas"}, {"name": "Fire", "active": false}, {"name": "Golem", "active": false},
      {"name": "Heli", "components": [{"type": "AudioSource", "playOnAwake": false}, {"type": "Animation", "clips": ["Helicoptermovement"], "playAutomatically": false}]},
      {"name": "Barricade", "components": [{"type": "Animation", "clips": ["explosion2"], "playAutomatically": false}]},
      {"name": "CameraRig", "components": [{"type": "PlayerMover", "enabled": false}]},
      {"name": "Creature", "active": false, "components": [{"type": "NpcController", "factionNumber": 2},
        {"type": "Cinematics", "wallfire": "Fire", "cinematicgolem": "Golem", "Helicopter": "Heli", "barricadegolem": "Barricade",
         "controls": "Spawn/Player", "FPSCamera": "CameraRig", "Controlcanvas": "Canvas"}]})"));
  auto* input = rig.w->find("Player")->getComponent<InputController>();
  auto* mover = rig.w->find("CameraRig")->getComponent<PlayerMover>();
  // The creature is inactive in the scene text, so the cinematic starts with this activation, and
  // began is taken right after it.
  rig.w->find("Creature")->setActive(true);
  const double began = Time::time();
  EXPECT_TRUE(rig.w->find("Golem")->activeSelf());
  // These three latch states that last for part of the scene: each stays true once a frame has
  // shown it.
  bool fireSeen = false, slowSeen = false, moverSeen = false;
  // Controls have to stay off on each sampled frame up to 10.05 seconds; they must be back by the
  // end of the 0.2 seconds run after the loop.
  while (Time::time() - began < 10.05) {
    ASSERT_FALSE(input->enabled()) << "no controls at " << Time::time() - began;
    fireSeen |= rig.w->find("Fire")->activeSelf();
    slowSeen |= Time::timeScale() < 1.0f;
    moverSeen |= mover->enabled();
    rig.w.frame();
  }
  rig.w.runFor(0.2);
  EXPECT_TRUE(fireSeen);
  EXPECT_TRUE(slowSeen) << "bullet time during the crash";
  EXPECT_TRUE(moverSeen) << "the mover drives the view for the last tenth";
  EXPECT_TRUE(input->enabled());
  EXPECT_FALSE(mover->enabled());
  // Lookups by name find inactive objects too, as with Creature above, so null means destroyed and
  // not hidden.
  EXPECT_EQ(rig.w->find("Barricade"), nullptr);
  EXPECT_EQ(rig.w->find("Golem"), nullptr);
  EXPECT_TRUE(rig.w->find("Canvas")->activeSelf());
  auto* creature = rig.w->find("Creature")->getComponent<NpcController>();
  EXPECT_EQ(creature->factionNumber, 4);
  EXPECT_TRUE(creature->followPlayer);
}

}  // namespace
}  // namespace ah::test

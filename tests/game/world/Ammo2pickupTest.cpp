/*
 * Tests `Ammo2pickup`, which turns a fixed kinematic object loose when it is used, either as one
 * of four screws holding a cover or as a single loose object. The `Vent` rig builds cover, screws
 * and noise spot, and sends each screw the same message through `loosen`. The screws share a count
 * on the player, `screw1tap1`, and the fourth one frees the cover. Other tests follow the noise
 * marker, the delayed sound, the removal of a blocker and the translated label.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/world/Ammo2pickup.h"
#include "tests/game/world/WorldFixture.h"

namespace ah {
namespace {

using test::clip;

// The toilets' vent cover on the wall, held by four kinematic screws, and a noise spot.
struct Vent : test::WorldRig {
  GameObject* cover = nullptr;
  GameObject* noise = nullptr;
  // Borrowed pointers, in the order the screws were made; `loosen` and `loose` take an index into
  // this list.
  std::vector<Ammo2pickup*> screws;

  Vent() {
    GameObject& floor = w.make("Floor");
    // The box is 1 high and centred at -0.5, so the floor's top lies at y = 0 and falling parts
    // come to rest there.
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().setSize({20, 1, 20});
    cover = &w.make("VentCover");
    cover->transform().setPosition({0, 0.6f, 3});
    cover->addComponent<BoxCollider>().setSize({0.6f, 0.4f, 0.05f});
    cover->addComponent<RigidBody>().setKinematic(true);
    noise = &w.make("NoiseTarget_Toilets");
    for (int i = 0; i < 4; ++i) {
      GameObject& s = w.make("Screw_" + std::to_string(i + 1));
      s.setTag("Usable");
      // Screws 0 and 1 go on the left, 2 and 3 on the right; even ones sit low, odd ones high.
      // Screw 3 is at (0.28, 0.78). In depth, each screw's back face is at 2.96 + 0.015 = 2.975,
      // which is the cover's front face, 3 - 0.025.
      s.transform().setPosition({i < 2 ? -0.28f : 0.28f, i % 2 ? 0.78f : 0.42f, 2.96f});
      s.addComponent<BoxCollider>().setSize({0.02f, 0.02f, 0.03f});
      s.addComponent<RigidBody>().setKinematic(true);
      auto& screw = s.addComponent<Ammo2pickup>();
      screw.screw1 = true;
      // The four screws point at the same cover and the same noise spot.
      screw.tap1 = cover;
      screw.targettap1 = noise;
      screw.fullSound = clip("screw drop");
      screws.push_back(&screw);
    }
    w.frame();
  }
  // Goes through the message rather than calling the method, so the handler's name and its
  // argument are tested too.
  void loosen(int i) {
    screws[size_t(i)]->gameObject().sendMessageUpwards("PickUpItem", MessageArg(playerObject));
  }
  // Loosening a screw is what makes its body dynamic, so a body that is no longer kinematic counts
  // as loose.
  bool loose(int i) { return !screws[size_t(i)]->getComponent<RigidBody>()->isKinematic(); }
};

TEST(Ammo2pickup, TheFourthScrewLetsTheCoverFall) {
  Vent v;
  v.player->screwdriver = true;
  for (int i = 0; i < 3; ++i) v.loosen(i);
  // A second of simulation would also show a cover that had been freed too early; its height must
  // not have changed.
  v.w.runFor(1.0);
  EXPECT_EQ(v.player->screw1tap1, 3);
  EXPECT_TRUE(v.cover->getComponent<RigidBody>()->isKinematic());
  EXPECT_NEAR(v.cover->transform().position().y, 0.6f, 1e-4f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(v.loose(i));
    EXPECT_EQ(v.screws[size_t(i)]->gameObject().tag(), "Untagged");
    EXPECT_LT(v.screws[size_t(i)]->transform().position().y, 0.1f) << "the screw fell";
  }
  v.loosen(3);
  v.w.runFor(1.0);
  EXPECT_EQ(v.player->screw1tap1, 4);
  EXPECT_FALSE(v.cover->getComponent<RigidBody>()->isKinematic());
  // Upright on the floor the cover's centre would be at 0.2, flat at 0.025, so 0.3 holds however
  // it lands.
  EXPECT_LT(v.cover->transform().position().y, 0.3f) << "the cover fell";
}

TEST(Ammo2pickup, AScrewNeedsTheScrewdriverAndAKinematicBody) {
  Vent v;
  v.loosen(0);
  EXPECT_FALSE(v.loose(0)) << "no screwdriver in the hand";
  EXPECT_EQ(v.screws[0]->gameObject().tag(), "Usable");
  v.player->screwdriver = true;
  // This screw is already dynamic before it is used. With the screwdriver in hand, its body is the
  // one thing left that can refuse the use.
  v.screws[1]->getComponent<RigidBody>()->setKinematic(false);
  v.w.runFor(0.5);
  v.loosen(1);
  EXPECT_EQ(v.player->screw1tap1, 0) << "a screw that is not kinematic can never be loosened";
  EXPECT_EQ(v.screws[1]->gameObject().tag(), "Usable");
}

TEST(Ammo2pickup, AFallingScrewSendsTheMonstersAtOnceAndSoundsATenthLater) {
  Vent v;
  v.player->screwdriver = true;
  v.loosen(0);
  // The monsters' target is set within the call, before a frame has run, while the sound waits 0.1
  // s. The checks at 0.05 s and 0.15 s lie on either side of it.
  EXPECT_EQ(v.player->target.get(), v.noise);
  EXPECT_TRUE(v.player->touchkey);
  v.w.runFor(0.05);
  EXPECT_EQ(v.audio().count("screw drop", AudioEvent::Play), 0u);
  v.w.runFor(0.1);
  const auto played = v.audio().entriesFor("screw drop", AudioEvent::Play);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_FLOAT_EQ(played[0].volume, 1.0f);
  EXPECT_FLOAT_EQ(played[0].spatialBlend, 1.0f);
  // Raised when the screw came loose, the flag is down again by the time the sound has played.
  EXPECT_FALSE(v.player->touchkey);
}

TEST(Ammo2pickup, ALooseObjectFallsOnceAndMayTakeItsBlockerAlong) {
  for (bool withBlocker : {false, true}) {
    SCOPED_TRACE(withBlocker);
    test::WorldRig r;
    GameObject& grille = r.w.make("DuctGrille");
    grille.transform().setPosition({0, 1, 2});
    grille.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.05f});
    grille.addComponent<RigidBody>().setKinematic(true);
    auto& loose = grille.addComponent<Ammo2pickup>();
    loose.tap2 = true;
    loose.fullSound = clip("clatter");
    loose.pickupSound = clip("boards");
    // A `Ref` turns false once its object is destroyed, which is how the test sees the blocker go.
    // Without a blocker it is empty from the start.
    Ref<GameObject> boards;
    if (withBlocker) {
      boards = &r.w.make("GrilleBoards");
      loose.vorrick = boards;
    }
    r.w.frame();
    loose.PickUpItem();
    // The second use must do nothing, so the clatter is counted once. No time has passed by then:
    // unlike a screw's sound, this one is immediate.
    loose.PickUpItem();
    EXPECT_FALSE(grille.getComponent<RigidBody>()->isKinematic());
    EXPECT_EQ(grille.tag(), "Untagged");
    EXPECT_EQ(r.audio().count("clatter", AudioEvent::Play), 1u) << "used once only";
    EXPECT_EQ(r.player->target.get(), nullptr) << "no noise marker";
    // The blocker goes 2 s after the use: still there at 1.9 s, gone at 2.1 s, with its own sound.
    r.w.runFor(1.9);
    EXPECT_EQ(bool(boards), withBlocker);
    r.w.runFor(0.2);
    EXPECT_FALSE(boards);
    EXPECT_EQ(r.audio().count("boards", AudioEvent::Play), withBlocker ? 1u : 0u);
  }
}

TEST(Ammo2pickup, AScrewAsksForAScrewdriverInEveryLanguage) {
  const char* texts[] = {"need a screwdriver",          "besoin d'un tournevis",
                         "ho bisogno di un cacciavite", "brauche einen Schraubenzieher",
                         "necesita un destornillador",  "precisa de uma chave de fenda",
                         "нужна отвертка",              "需要一把螺丝刀",
                         "need a screwdriver"};
  // Index 8 is a language outside the eight, so its expected text repeats the English one.
  for (size_t i = 0; i <= 8; ++i) {
    test::LanguageScope scope(test::kLanguageCodes[i]);
    SCOPED_TRACE(test::kLanguageCodes[i]);
    test::TestWorld w;
    GameObject& s = w.make("screw");
    // The object is inactive while the component is set up, because the label is chosen on
    // activation and `screw1` must be true by then.
    s.setActive(false);
    auto& screw = s.addComponent<Ammo2pickup>();
    screw.screw1 = true;
    s.setActive(true);
    EXPECT_EQ(screw.textaim, texts[i]);
  }
  // Not a screw: the scene's label stays.
  test::TestWorld w;
  GameObject& g = w.make("grille");
  g.setActive(false);
  auto& grille = g.addComponent<Ammo2pickup>();
  grille.tap2 = true;
  grille.textaim = "grille";
  g.setActive(true);
  EXPECT_EQ(grille.textaim, "grille");
}

}  // namespace
}  // namespace ah
